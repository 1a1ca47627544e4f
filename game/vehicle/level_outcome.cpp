// The steps the car's contact rules share.
#include "game/vehicle/level_outcome.h"

#include "engine/physics/rigidbody.h"
#include "game/ads/_ads_manager.h"
#include "game/cameras/CameraFollow.h"
#include "game/level/GameManager.h"
#include "game/scene_refs.h"

namespace velmoro {

// Stateless helpers through which the contact rules and the end camera read an active flag, switch
// children on or off, freeze the car, stop the chase camera and bring back the banner. A null
// object, camera or ad manager makes them do nothing, or count as not shown.
bool isShown(const engine::SceneObject* object) {
    return object != nullptr && object->activeSelf();
}

void setChildActive(engine::SceneObject* parent, int index, bool isActive) {
    setActive(childOf(parent, index), isActive);
}

void freezeBody(engine::SceneObject* object) {
    if (object == nullptr) return;
    // The search goes upwards, so a child part may be passed in. Once kinematic, the body no
    // longer answers to forces.
    if (auto* body = object->getComponentInParent<engine::Rigidbody>()) body->setIsKinematic(true);
}

void stopChaseCamera(const GameManager& manager) {
    const engine::Transform* camera = manager._camera.get();
    if (camera == nullptr) return;
    if (auto* follow = camera->object().getComponent<CameraFollow>()) follow->setEnabled(false);
}

void showBannerAgain() {
    if (_ads_manager* ads = _ads_manager::instance.get()) {
        ads->_show_display_Banner_new(platform::AdPosition::Top, platform::AdSize::Banner, false);
    }
}

}  // namespace velmoro
