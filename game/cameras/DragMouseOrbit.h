// DragMouseOrbit: a pointer-driven orbit for a pivot that carries a camera. While the primary
// pointer button is held, "Mouse X" and "Mouse Y" turn it relative to its target's orientation;
// the turn coasts to a stop. It turns its object only, never moves it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"

namespace velmoro {

class DragMouseOrbit final : public engine::Component {
  public:
    // Scene data (degrees, metres) and live state, in this order.
    engine::Ref<engine::Transform> target;  // nothing set: nothing turns
    float distance = 2.0f;                  // part of the yaw gain
    float xSpeed = 20.0f;                   // yaw gain
    float ySpeed = 20.0f;                   // pitch gain
    float yMinLimit = -90.0f;
    float yMaxLimit = 90.0f;
    float smoothTime = 2.0f;     // decay rate of the coasting turn, per second
    float rotationYAxis = 0.0f;  // live: yaw on top of the target's
    float rotationXAxis = 0.0f;  // live: pitch on top of the target's
    float velocityX = 0.0f;      // live: yaw added per frame while coasting
    float velocityY = 0.0f;      // live: pitch taken away per frame while coasting

    // The same rule as garageOrbit::ClampAngle.
    static float ClampAngle(float angle, float min, float max);

    static void describe(engine::ClassBuilder<DragMouseOrbit>& c);

  protected:
    // Takes the object's world yaw and pitch as the start angles (the pitch as -180..180, so
    // that a pivot tilted slightly up starts there instead of at the lower limit's far side)
    // and freezes the rotation of a rigid body on the object.
    void start() override;
    // The orbit step, after every object's per-frame work.
    void lateUpdate() override;
};

}  // namespace velmoro
