// CamSelecter: a list of camera objects of which exactly one is shown. The choice is kept under
// "CAM" and shown again when the scene starts.
//
// Showing a view also readies it in a level: a smooth follow rig (`_smooth_cam_follow` on the
// listed object) runs only while it is the one shown (`en`), and its camera becomes the level
// camera (`GameManager::_camera`), so that the end-of-level camera moves carry on from that view
// (the chase camera takes the place back when it is shown again); a touch orbit camera
// (`CameraController`) that orbits nothing yet is given the level's car.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace velmoro {

class CamSelecter final : public engine::Component {
  public:
    // Scene data: the selectable camera objects.
    std::vector<engine::Ref<engine::SceneObject>> camList;

    // The next camera (after the last, the first) is the one shown; stores its index under
    // "CAM".
    void NextCam();
    // The camera button's handler: NextCam.
    void CamSelectButton__ChangeCam();

    static void describe(engine::ClassBuilder<CamSelecter>& c);

  protected:
    // Reads "CAM" (default 0).
    void awake() override;
    // Shows the stored choice only. A stored index that is not in camList (the list shrank)
    // shows the first camera.
    void start() override;

  private:
    void showOnly(int index);
    static void ready(engine::SceneObject& view);

    int camIndex = 0;
};

}  // namespace velmoro
