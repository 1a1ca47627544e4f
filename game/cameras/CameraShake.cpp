// Shaking a camera's local position around its rest position.
#include "game/cameras/CameraShake.h"

#include "engine/core/world.h"

namespace velmoro {

// Each shaking frame places the transform at a random offset from the rest position taken in
// onEnable, while update runs shakeDuration down. A damage event only sets that time, and the next
// update acts on it.
void CameraShake::describe(engine::ClassBuilder<CameraShake>& c) {
    c.field("camTransform", &CameraShake::camTransform);
    c.field("shakeDuration", &CameraShake::shakeDuration);
    c.field("shakeAmount", &CameraShake::shakeAmount);
    c.field("decreaseFactor", &CameraShake::decreaseFactor);
    c.method("CarDamage__OnDamage", &CameraShake::CarDamage__OnDamage);
}

// Replaces the time left instead of adding to it, so a smaller hit shortens a running shake.
void CameraShake::CarDamage__OnDamage(float damage) {
    shakeDuration = damage;
}

void CameraShake::awake() {
    if (!camTransform) camTransform = &transform();
}

void CameraShake::onEnable() {
    shakeDuration = 0.0f;
    if (camTransform) originalPos = camTransform->localPosition();
}

void CameraShake::update() {
    if (!camTransform) return;
    if (shakeDuration > 0.0f) {
        // Offset from the rest position, not the current one, so the shakes cannot add up to a
        // drift.
        camTransform->setLocalPosition(originalPos +
                                       world().random().insideUnitSphere() * shakeAmount);
        // A damage of 2 with a decreaseFactor of 4 shakes for about 0.5 s.
        shakeDuration -= world().time().deltaTime() * decreaseFactor;
    } else {
        shakeDuration = 0.0f;
        camTransform->setLocalPosition(originalPos);
    }
}

}  // namespace velmoro
