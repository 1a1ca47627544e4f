// CamSystem: the gameplay scene's camera mounts. It hands the car to every mount that follows
// with a CameraFollow of its own, and switches the level camera (`GameManager::_camera`) from
// mount to mount, snapping its heading for half a second after each switch.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace velmoro {

class CamSystem final : public engine::Component {
  public:
    // The one camera system of the gameplay scene, set when it is created; null without one.
    static engine::Ref<CamSystem> Instance;

    // Scene data: the camera mounts, in switching order, and the index of the one in use.
    std::vector<engine::Ref<engine::SceneObject>> cams;
    int camIndex = 0;

    // The car, as last handed in.
    engine::Transform* Target() const { return target.get(); }
    // Hands the car to the CameraFollow of every mount that has one, in list order.
    void Target(engine::Ref<engine::Transform> value);

    // The next mount (after the last, the first): SetCamIndex of it.
    std::string NextCam();
    // Stores nextIndex under "CMD", makes it the mount in use and makes the level camera follow
    // that mount with smoothing 0, back to 0.5 after 0.5 s of scaled time (a switch meanwhile
    // starts the half second again). A mount that is the level camera itself means following
    // the car directly. Returns the mount's name; an index outside `cams`, or of a mount that
    // is gone, changes nothing and returns "".
    std::string SetCamIndex(int nextIndex);
    // The name of the mount in use, or "" when camIndex is outside `cams`.
    std::string GetActiveName() const;
    // The level camera's smoothing back to 0.5 (called by name after a switch).
    void smooth();

    static void describe(engine::ClassBuilder<CamSystem>& c);

  protected:
    void awake() override;

  private:
    // NextCam and SetCamIndex for on-screen controls, which take no result.
    void nextCamControl();
    void setCamIndexControl(int nextIndex);

    engine::Ref<engine::Transform> target;
};

}  // namespace velmoro
