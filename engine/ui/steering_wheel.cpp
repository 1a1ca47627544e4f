// Turning the steering wheel.
#include "engine/ui/steering_wheel.h"

#include <cmath>

#include "engine/core/field_codecs.h"
#include "engine/core/world.h"
#include "engine/math/scalar.h"
#include "engine/ui/rect_transform.h"

namespace velmoro::engine {
namespace {

// Near the centre the finger's direction jumps about; moves closer than this (pixels) are
// ignored.
constexpr float kDeadRadius = 4.0f;

}  // namespace

void SteeringWheel::describe(ClassBuilder<SteeringWheel>& c) {
    c.field("wheel", &SteeringWheel::wheel);
    c.field("maximumSteeringAngle", &SteeringWheel::maximumSteeringAngle);
    c.field("wheelReleasedSpeed", &SteeringWheel::wheelReleasedSpeed);
    c.field("isInteractable", &SteeringWheel::isInteractable);
}

// Written as a negated test so that a NaN maximum gives 0 as well as zero or a negative one. With
// a maximum of 200, an angle of 50 gives 0.25.
float SteeringWheel::value() const {
    if (!(maximumSteeringAngle > 0.0f)) return 0.0f;
    return clamp(angle_ / maximumSteeringAngle, -1.0f, 1.0f);
}

void SteeringWheel::press(Vec2 pointer, Vec2 center) {
    isHeld_ = true;
    center_ = center;
    // Only the finger's direction is noted and angle_ stays as it is, so the wheel does not jump
    // to the finger.
    const Vec2 d = pointer - center_;
    pointerAngle_ = std::atan2(d.y, d.x) * kRadToDeg;
}

void SteeringWheel::drag(Vec2 pointer) {
    if (!isHeld_) return;
    const Vec2 d = pointer - center_;
    if (glm::length(d) < kDeadRadius) return;
    const float now = std::atan2(d.y, d.x) * kRadToDeg;
    // The finger going counter-clockwise turns the wheel left, so the clockwise angle falls.
    angle_ -= deltaAngle(pointerAngle_, now);
    // A negative maximum counts as 0, which keeps the clamp's bounds in order and holds the wheel
    // straight.
    const float limit = std::max(0.0f, maximumSteeringAngle);
    angle_ = clamp(angle_, -limit, limit);
    // Stored even when the clamp stopped the wheel, so a finger that turns back moves it at once
    // instead of first unwinding the overshoot.
    pointerAngle_ = now;
    applyRotation();
}

void SteeringWheel::release() {
    isHeld_ = false;
}

void SteeringWheel::update() {
    if (!isHeld_) {
        // At 200 degrees a second, a wheel let go at 100 degrees is straight after half a second.
        // A negative speed counts as 0.
        angle_ = moveTowards(
            angle_, 0.0f, std::max(0.0f, wheelReleasedSpeed) * world().time().unscaledDeltaTime());
    }
    applyRotation();
}

void SteeringWheel::applyRotation() {
    RectTransform* target = wheel.get();
    if (target == nullptr) target = getComponent<RectTransform>();
    if (target != nullptr) target->setRotation(-angle_);
}

}  // namespace velmoro::engine
