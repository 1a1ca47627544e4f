// Handing the car to the camera mounts and switching the level camera between them.
#include "game/cameras/CamSystem.h"

#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "game/cameras/CameraFollow.h"
#include "game/level/GameManager.h"
#include "game/progress/pref_keys.h"

namespace velmoro {
namespace {

// Switches views by retargeting: the level camera stays the same object, and its CameraFollow is
// pointed at the chosen mount, whose own CameraFollow, if it has one, trails the car given to
// Target. SetCamIndex does the switch, and NextCam and the on-screen controls go through it. Each
// switch sets the smoothing to 0 and leaves a timed call to smooth to end the snap.
constexpr float kSnapSeconds = 0.5f;        // scaled s of smoothing 0 after a switch
constexpr float kSwitchedSmoothing = 0.5f;  // the level camera's smoothing after that

// Looked up at each use, since other components can replace the level camera. Callers skip their
// step on null: no manager, no camera, or a camera without a CameraFollow.
CameraFollow* levelCameraFollow() {
    GameManager* manager = GameManager::_instance.get();
    if (manager == nullptr || !manager->_camera) return nullptr;
    return manager->_camera->object().getComponent<CameraFollow>();
}

}  // namespace

engine::Ref<CamSystem> CamSystem::Instance;

void CamSystem::describe(engine::ClassBuilder<CamSystem>& c) {
    c.field("cams", &CamSystem::cams);
    c.field("camIndex", &CamSystem::camIndex);
    c.method("NextCam", &CamSystem::nextCamControl);
    c.method("SetCamIndex", &CamSystem::setCamIndexControl);
    c.method("smooth", &CamSystem::smooth);
}

void CamSystem::awake() {
    Instance = this;
}

void CamSystem::Target(engine::Ref<engine::Transform> value) {
    target = value;
    for (const auto& mount : cams) {
        if (!mount) continue;
        if (auto* follow = mount->getComponent<CameraFollow>()) follow->target = value;
    }
}

std::string CamSystem::NextCam() {
    // The index moves on before SetCamIndex checks it, so a mount that is gone is passed by on the
    // next call. With 3 mounts, 2 becomes 3 and wraps to 0.
    ++camIndex;
    if (camIndex >= static_cast<int>(cams.size())) camIndex = 0;
    return SetCamIndex(camIndex);
}

std::string CamSystem::SetCamIndex(int nextIndex) {
    if (nextIndex < 0 || nextIndex >= static_cast<int>(cams.size()) || !cams[nextIndex]) {
        return {};
    }
    // Drops the call left by an earlier switch. After switches at 0 s and 0.3 s, it would
    // otherwise end the second snap at 0.5 s, after only 0.2 s.
    cancelInvoke("smooth");
    world().prefs().setInt(kCmdKey, nextIndex);
    camIndex = nextIndex;
    engine::SceneObject& mount = *cams[nextIndex];
    if (CameraFollow* follow = levelCameraFollow()) {
        // Following itself would run away from itself: its own mount follows the car.
        const bool isLevelCamera = &mount == &follow->object();
        follow->target = isLevelCamera ? target : engine::Ref<engine::Transform>(mount.transform());
        follow->smoothing = 0.0f;
    }
    invoke("smooth", kSnapSeconds);
    return mount.name();
}

std::string CamSystem::GetActiveName() const {
    if (camIndex < 0 || camIndex >= static_cast<int>(cams.size()) || !cams[camIndex]) return {};
    return cams[camIndex]->name();
}

void CamSystem::smooth() {
    if (CameraFollow* follow = levelCameraFollow()) follow->smoothing = kSwitchedSmoothing;
}

void CamSystem::nextCamControl() {
    NextCam();
}

void CamSystem::setCamIndexControl(int nextIndex) {
    SetCamIndex(nextIndex);
}

}  // namespace velmoro
