// Rigidbody: makes its object a body that the physics moves (dynamic) or that follows its
// transform and pushes what it meets (kinematic). Its colliders are those on its object and on
// descendants that have no rigid body of their own.
//
// Units: kg, m, s; velocities in m/s, angular velocities in rad/s about world axes.
// The body's local frame is its object's position and rotation, without scale, in metres.
// A dynamic body writes its pose to its object's transform after every physics step; setting
// that transform from code moves the body there at the next step (keeping its velocity).
#pragma once

#include "engine/core/world.h"
#include "engine/physics/bounded.h"

namespace velmoro::engine {

namespace detail {
struct BodyRecord;
}

class Rigidbody : public Component {
  public:
    float mass() const { return mass_; }
    // kg, more than 0; other values are refused with a log line.
    void setMass(float kilograms);
    // Linear and angular drag, per second: each second the velocity loses about this fraction.
    float drag() const { return drag_; }
    void setDrag(float perSecond);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float perSecond);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool useGravity);

    // Kinematic: the physics does not move the body; it follows its transform (or
    // movePosition) and pushes dynamic bodies it meets. Switching it on freezes the body where
    // it is, with no velocity; switching it off hands it back to the physics at rest.
    bool isKinematic() const { return isKinematic_; }
    void setIsKinematic(bool isKinematic);

    // Rotation about each world axis locked (the body keeps turning about the others); axis
    // 0, 1, 2 is x, y, z.
    bool isRotationFrozen(int axis) const;
    void setFreezeRotation(bool x, bool y, bool z);

    // Centre of mass in the body's local frame (m); the object's origin until set.
    Vec3 centerOfMass() const { return centerOfMass_; }
    void setCenterOfMass(const Vec3& local);

    // World velocity of the centre of mass (m/s) and angular velocity (rad/s). Setting either
    // wakes the body; on a kinematic body they are what its motion gave in the last step.
    Vec3 velocity() const;
    void setVelocity(const Vec3& metresPerSecond);
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& radiansPerSecond);

    // Moves the body to a world position / rotation through the next physics step: a
    // kinematic body travels there during the step (pushing what is in the way), a dynamic one
    // starts the step there, keeping its velocity.
    void movePosition(const Vec3& position);
    void moveRotation(const Quat& rotation);

    // A resting dynamic body sleeps until something touches or moves it; a body with wheel
    // colliders never sleeps.
    bool isSleeping() const;

    static void describe(ClassBuilder<Rigidbody>& c);

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    friend class PhysicsSystem;

    // Hands a changed setting to the physics body, if there is one yet.
    void motionChanged();

    PositiveFloat mass_{1.0f};
    NonNegativeFloat drag_{0.0f};
    NonNegativeFloat angularDrag_{0.05f};
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool isFrozenX_ = false;
    bool isFrozenY_ = false;
    bool isFrozenZ_ = false;
    Vec3 centerOfMass_{0.0f};
    // Velocities given before the body exists in the physics world.
    Vec3 velocity_{0.0f};
    Vec3 angularVelocity_{0.0f};
    detail::BodyRecord* record_ = nullptr;
};

}  // namespace velmoro::engine
