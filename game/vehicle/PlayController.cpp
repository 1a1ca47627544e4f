// Handing the car to the cameras, and the blink rule.
#include "game/vehicle/PlayController.h"

#include "game/cameras/CamSystem.h"
#include "game/vehicle/OnBlink.h"

namespace velmoro {

// Gives the camera system this object's transform at start, and answers a hit on an object tagged
// "Collision" by making it blink, once, with collisionEnable as the latch.
void PlayController::describe(engine::ClassBuilder<PlayController>& c) {
    c.field("CollisionObject", &PlayController::CollisionObject)
        .field("collisionEnable", &PlayController::collisionEnable);
}

void PlayController::start() {
    if (CamSystem* cameras = CamSystem::Instance.get()) cameras->Target(&transform());
}

void PlayController::onCollisionEnter(const engine::Collision& collision) {
    engine::SceneObject& hit = *collision.object;
    if (!hit.compareTag("Collision")) return;
    CollisionObject = &hit;
    // Later tagged hits still update CollisionObject above, but start no further blink.
    if (collisionEnable) return;
    if (OnBlink* blinker = OnBlink::Instance.get()) blinker->Blink(&hit);
    collisionEnable = true;
}

}  // namespace velmoro
