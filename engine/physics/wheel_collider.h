// WheelCollider: one wheel of a car, on a child object of the car's rigid body. Every wheel
// collider under one rigid body makes that body a vehicle: each wheel casts a ray down its
// suspension, carries the car on a spring and damper, and drives, brakes and steers it by tyre
// friction. The wheel itself is not a shape: it never touches what it rolls over, and it
// never blocks on triggers.
//
// Geometry: the wheel object's position is the top of the suspension. The wheel's centre hangs
// up to `suspensionDistance` below it along the car's down axis, and rests at `targetPosition`
// of that travel under the car's weight (its share of the body's mass, the body's mass
// divided evenly among its wheels). The wheel rolls about the car's x axis and steers about
// its y axis.
//
// A wheel collider with no rigid body above it does nothing and logs an error when it is first
// enabled: the rule involves other objects, which may change after the scene data is read.
#pragma once

#include "engine/core/world.h"
#include "engine/physics/bounded.h"

namespace velmoro::engine {

class Collider;
class Rigidbody;
namespace detail {
struct BodyRecord;
}

// Where a wheel touches the ground.
struct WheelHit {
    Vec3 point{0.0f};              // world, m
    Vec3 normal{0.0f};             // world, unit: the ground's surface normal
    Collider* collider = nullptr;  // what the wheel stands on
    float force = 0.0f;            // N: the suspension's push at this contact
};

class WheelCollider : public Component {
  public:
    // Scene data; the shape parameters take effect when the wheel is enabled (or its body
    // rebuilt), the driving inputs at every physics step.
    PositiveFloat radius{0.35f};  // m
    PositiveFloat mass{20.0f};    // kg: the wheel's spin inertia (1/2 m r^2) in the air
    NonNegativeFloat suspensionDistance{0.3f};  // m: the suspension's full travel
    PositiveFloat spring{35000.0f};             // N/m
    NonNegativeFloat damper{4500.0f};           // N s/m
    UnitFloat targetPosition{0.5f};             // 0: rests fully extended, 1: fully compressed
    NonNegativeFloat forwardFriction{1.0f};     // grip along the wheel, in units of its load
    NonNegativeFloat sidewaysFriction{1.0f};    // grip across the wheel, in units of its load
    // N m per rad/s of the wheel's spin: the drag of its drivetrain and tyre. Left alone, the
    // wheel slows the car to rest as an engine brakes (never less than at a small rest spin, so
    // it does come to rest). Driven, its torque is less the tyre's drag, which grows with the
    // spin only up to a walking pace: part of a throttle holds a steady crawl, a full one still
    // pulls. 0: the wheel rolls on freely.
    NonNegativeFloat dampingRate{0.0f};

    // Driving inputs, read every physics step. motorTorque in N m (negative drives backward);
    // brakeTorque in N m, 0 or more; while motorTorque is not 0 the brake does not act.
    // steerAngle in degrees about the car's up axis; positive turns toward the car's +x (right).
    float motorTorque = 0.0f;
    float brakeTorque = 0.0f;
    float steerAngle = 0.0f;

    // Whether the wheel touched the ground in the last physics step; when it did, `hit` gets
    // the contact. The answer changes only in physics steps.
    bool isGrounded() const;
    bool getGroundHit(WheelHit& hit) const;

    // The visible wheel's world pose: its centre, and the car's rotation turned by the steer
    // angle and the wheel's spin. Before the first step, and with no body, the object's own.
    void getWorldPose(Vec3& position, Quat& rotation) const;
    // The same pose in the frame of the rigidbody's object, left unscaled: false before the
    // first step and with no body.
    bool getBodyPose(Vec3& position, Quat& rotation) const;

    // Revolutions per minute; positive rolling forward.
    float rpm() const;

    Rigidbody* attachedRigidbody() const;

    static void describe(ClassBuilder<WheelCollider>& c);

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    friend class PhysicsSystem;

    detail::BodyRecord* body_ = nullptr;
    int index_ = -1;  // in its vehicle, or -1 until the vehicle is built
    bool hasReportedNoBody_ = false;
};

}  // namespace velmoro::engine
