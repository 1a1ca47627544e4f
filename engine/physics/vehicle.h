// Vehicle: Bullet's raycast vehicle under a body's wheel colliders, with the wheel rays that
// skip triggers and remember what each wheel stands on, wheels that spin freely in the air,
// the wheels' own drag, and the brake hold that keeps a braked car from creeping (inside the
// physics layer only).
#pragma once

#include <optional>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/ref.h"

namespace velmoro::engine {

class Collider;

namespace detail {

class WheelRaycaster final : public btVehicleRaycaster {
  public:
    WheelRaycaster(btCollisionWorld& world, const btCollisionObject& chassis)
        : world_(world), chassis_(chassis) {}

    // Bullet casts the wheels' rays in wheel order, once per wheel in each vehicle update.
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override;
    void beginUpdate(int wheelCount);
    Collider* hitCollider(int wheel) const;

  private:
    btCollisionWorld& world_;
    const btCollisionObject& chassis_;
    std::vector<Ref<Collider>> hits_;
    int nextWheel_ = 0;
};

// What a wheel is asked to do in a step, as torques (N m); Bullet's own inputs are set from it.
struct WheelDrive {
    float motorTorque = 0.0f;
    float brakeTorque = 0.0f;
    float dampingRate = 0.0f;  // N m per rad/s of spin: the drivetrain's and tyre's drag
    float radius = 1.0f;
    float spinInertia = 1.0f;  // kg m^2
};

// One wheel's geometry and suspension, in Bullet's terms (per unit of chassis mass).
struct WheelMount {
    btVector3 connection{0, 0, 0};  // top of the suspension, in the chassis frame
    float restLength = 0.0f;        // m: where the spring pushes with no force
    float radius = 1.0f;            // m
    float stiffness = 0.0f;         // 1/s^2: spring rate / chassis mass
    float damping = 0.0f;           // 1/s: damper rate / chassis mass
    float frictionSlip = 1.0f;      // tyre grip, in units of the wheel's load
};

// A wheel's centre and turn in its chassis's frame.
struct WheelPose {
    btVector3 position;
    btQuaternion rotation;
};

class Vehicle final : public btRaycastVehicle {
  public:
    Vehicle(btRigidBody& chassis, btCollisionWorld& world);

    // Adds the next wheel; call resetWheels once all are added.
    void mountWheel(const WheelMount& mount);
    // Puts every wheel at rest, hanging with no contact.
    void resetWheels();

    // Sets each wheel's Bullet inputs from the torques, for a step of dt seconds.
    void drive(const std::vector<WheelDrive>& drives, float dt);
    void updateVehicle(btScalar step) override;
    Collider* groundCollider(int wheel) const { return raycaster_.hitCollider(wheel); }
    // The pose Bullet's wheel transform gives the visible wheel, in the chassis frame: its
    // centre down the suspension, turned by the steering and the spin.
    WheelPose wheelPoseInChassis(int wheel) const;

  private:
    void spinFreeWheels(btScalar step);
    void holdWhenBraked();

    WheelRaycaster raycaster_;
    std::vector<WheelDrive> drives_;
    std::optional<btVector3> heldAt_;  // where a braked car at rest is held
};

}  // namespace detail
}  // namespace velmoro::engine
