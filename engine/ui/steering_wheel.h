// SteeringWheel: the on-screen steering wheel. A finger turns it by dragging around its centre,
// up to a maximum angle either way; let go, it turns back to straight. Its axis value is the
// angle divided by the maximum: -1 full left, 0 straight, 1 full right.
//
//   {"type": "SteeringWheel", "maximumSteeringAngle": 200, "wheel": "./WheelImage"}
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/math/vector.h"

namespace velmoro::engine {

class RectTransform;

class SteeringWheel : public Component {
  public:
    Ref<RectTransform> wheel;             // the widget turned on screen; null: this object's own
    float maximumSteeringAngle = 200.0f;  // degrees either way
    float wheelReleasedSpeed = 200.0f;    // degrees a second back to straight
    bool isInteractable = true;

    static void describe(ClassBuilder<SteeringWheel>& c);

    // -1..1, positive turned clockwise (to the right).
    float value() const;
    // Degrees, positive clockwise.
    float angle() const { return angle_; }
    bool isHeld() const { return isHeld_; }

    // The input side (EventSystem): a finger at pointer (screen pixels) about center.
    void press(Vec2 pointer, Vec2 center);
    void drag(Vec2 pointer);
    void release();

  protected:
    // The spring back, in unscaled time, and the turn of the wheel's image.
    void update() override;

  private:
    void applyRotation();

    float angle_ = 0.0f;
    float pointerAngle_ = 0.0f;  // the finger's direction from the centre, degrees
    Vec2 center_{0.0f};
    bool isHeld_ = false;
};

}  // namespace velmoro::engine
