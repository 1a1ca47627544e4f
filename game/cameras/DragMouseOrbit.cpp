// The pointer-driven orbit: start angles from the object, the drag and its coasting turn.
#include "game/cameras/DragMouseOrbit.h"

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/physics/rigidbody.h"
#include "game/cameras/garageOrbit.h"

namespace velmoro {
namespace {

// Turns an object by pointer drags, relative to a target's orientation. start takes the first yaw
// and pitch from the object's own pose. Each lateUpdate feeds input into the velocities while the
// button is held, adds the velocities to the angles, writes the world rotation and then shrinks
// the velocities, so the turn runs on after release.
constexpr float kDragGain = 0.02f;

// An angle of 0..360 as -180..180.
float signedAngle(float degrees) {
    // 350 becomes -10, which the pitch limits can hold; 180 itself stays 180.
    return degrees > 180.0f ? degrees - 360.0f : degrees;
}

}  // namespace

void DragMouseOrbit::describe(engine::ClassBuilder<DragMouseOrbit>& c) {
    c.field("target", &DragMouseOrbit::target);
    c.field("distance", &DragMouseOrbit::distance);
    c.field("xSpeed", &DragMouseOrbit::xSpeed);
    c.field("ySpeed", &DragMouseOrbit::ySpeed);
    c.field("yMinLimit", &DragMouseOrbit::yMinLimit);
    c.field("yMaxLimit", &DragMouseOrbit::yMaxLimit);
    c.field("smoothTime", &DragMouseOrbit::smoothTime);
}

float DragMouseOrbit::ClampAngle(float angle, float min, float max) {
    return garageOrbit::ClampAngle(angle, min, max);
}

void DragMouseOrbit::start() {
    const engine::Vec3 angles = transform().eulerAngles();
    rotationYAxis = angles.y;
    rotationXAxis = signedAngle(angles.x);
    if (auto* body = getComponent<engine::Rigidbody>()) body->setFreezeRotation(true, true, true);
}

void DragMouseOrbit::lateUpdate() {
    const engine::Transform* pivot = target.get();
    if (pivot == nullptr) return;

    const auto* input = world().subsystem<engine::InputSystem>();
    if (input != nullptr && input->getMouseButton(0)) {
        // With the defaults, an axis value of 1 adds 20 * 1 * 2 * 0.02 = 0.8 to the yaw velocity.
        // The pitch leaves distance out and gets 0.4.
        velocityX += xSpeed * input->getAxis("Mouse X") * distance * kDragGain;
        velocityY += ySpeed * input->getAxis("Mouse Y") * kDragGain;
    }

    rotationYAxis += velocityX;
    rotationXAxis = ClampAngle(rotationXAxis - velocityY, yMinLimit, yMaxLimit);

    const engine::Vec3 pivotAngles = pivot->eulerAngles();
    transform().setRotation(engine::quatFromEuler(
        {pivotAngles.x + rotationXAxis, pivotAngles.y + rotationYAxis, 0.0f}));

    // At 60 frames per second the default smoothTime gives about 0.033, so a frame keeps about 97
    // % of the velocity.
    const float decay = world().time().deltaTime() * smoothTime;
    velocityX = engine::lerp(velocityX, 0.0f, decay);
    velocityY = engine::lerp(velocityY, 0.0f, decay);
}

}  // namespace velmoro
