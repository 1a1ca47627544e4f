// Showing one camera of the list and remembering which.
#include "game/cameras/CamSelecter.h"

#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/camera.h"
#include "game/cameras/CameraController.h"
#include "game/cameras/_smooth_cam_follow.h"
#include "game/level/GameManager.h"
#include "game/progress/pref_keys.h"

namespace velmoro {

// Start-up and every button press end in showOnly, which hides the whole list before it activates
// one entry and passes that to ready. The index is read in awake, checked against the list in
// start and written back only by NextCam, so a fallback to 0 is not stored until the next press.
// The GameManager is looked up at each showing, and without one the level camera and the orbit
// target are left as they are.
void CamSelecter::describe(engine::ClassBuilder<CamSelecter>& c) {
    c.field("camList", &CamSelecter::camList);
    c.method("NextCam", &CamSelecter::NextCam);
    c.method("CamSelectButton__ChangeCam", &CamSelecter::CamSelectButton__ChangeCam);
}

void CamSelecter::awake() {
    camIndex = world().prefs().getInt(kCamKey, 0);
}

void CamSelecter::start() {
    if (camIndex < 0 || camIndex >= static_cast<int>(camList.size())) camIndex = 0;
    showOnly(camIndex);
}

void CamSelecter::NextCam() {
    const int count = static_cast<int>(camList.size());
    // With 3 cameras, 1 gives 2 and 2 gives 0. An empty list makes count - 1 equal -1, so the
    // index stays 0.
    camIndex = camIndex >= count - 1 ? 0 : camIndex + 1;
    showOnly(camIndex);
    world().prefs().setInt(kCamKey, camIndex);
}

void CamSelecter::CamSelectButton__ChangeCam() {
    NextCam();
}

void CamSelecter::showOnly(int index) {
    for (const auto& cam : camList) {
        if (!cam) continue;
        cam->setActive(false);
        // This also stops the rig about to be shown; ready turns it on again.
        if (auto* rig = cam->getComponent<_smooth_cam_follow>()) rig->en = false;
    }
    if (index >= 0 && index < static_cast<int>(camList.size()) && camList[index]) {
        camList[index]->setActive(true);
        ready(*camList[index]);
    }
}

void CamSelecter::ready(engine::SceneObject& view) {
    GameManager* manager = GameManager::_instance.get();
    if (auto* rig = view.getComponent<_smooth_cam_follow>()) {
        rig->en = true;
        if (auto* lens = view.getComponentInChildren<engine::Camera>(); lens && manager) {
            manager->_camera = &lens->transform();
        }
    }
    // An orbit target that is already set is kept.
    if (auto* orbit = view.getComponent<CameraController>(); orbit && !orbit->target && manager) {
        if (engine::SceneObject* car = manager->_vehicles.get()) orbit->target = &car->transform();
    }
}

}  // namespace velmoro
