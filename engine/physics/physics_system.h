// PhysicsSystem: the physics world (Bullet) of a World. Add it to the world before any physics
// component is enabled: world.addSubsystem(std::make_unique<PhysicsSystem>()).
//
// Each physics step (the world calls it after every component's fixedUpdate, 0.02 s of scaled
// time; none while the time scale is 0):
//   1. bodies, colliders and wheels enabled or changed since the last step are built;
//   2. kinematic bodies take their transform (or movePosition) as the pose to reach in this
//      step; a static collider or dynamic body whose transform code has moved is put there;
//   3. the Bullet world steps once;
//   4. dynamic bodies write their pose to their objects' transforms;
//   5. contact events, folded per pair of Bullet objects (a body with all its colliders is
//      one), ordered by when the two were created, are delivered to every enabled component
//      of an active object concerned:
//      - trigger enter, once when a body's solid collider starts overlapping a trigger: to the
//        trigger's object (with the entering collider) and to the entering collider's body
//        object (with the trigger);
//      - collision enter, once when two solid colliders start touching (contact distance at
//        most 0): to each side's body object, or the collider's own object when it has no
//        body, with the other side's collider.
//      A pair counts as touching again only after its contact points have all gone, so a car
//      pushing into a box is one collision enter. Overlaps present when a body is created count
//      as starting in its first step. Wheel rays touch nothing.
// Callbacks may change the physics (make a body kinematic, disable colliders); events whose
// colliders are destroyed or disabled meanwhile are not delivered.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/subsystem.h"
#include "engine/math/vector.h"

namespace velmoro::engine {

class Collider;
class Rigidbody;
class WheelCollider;

struct RaycastHit {
    Vec3 point{0.0f};       // world, m
    Vec3 normal{0.0f};      // world, unit: the surface's normal at the hit
    float distance = 0.0f;  // m from the ray's origin
    Collider* collider = nullptr;
};

class PhysicsSystem final : public Subsystem {
  public:
    PhysicsSystem();
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    void physicsStep(World& world, float dt) override;

    // The closest solid collider (triggers are never hit) along a ray from origin in direction
    // (any length, not zero) within maxDistance metres; nothing for a zero direction or a
    // distance of 0 or less.
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance);

    // Goes up whenever what a ray could hit may have changed: a collider or body came, went or
    // moved. Equal counts mean that the same ray finds the same hit.
    std::uint64_t changeCount() const;
    // What changeCount counts but the bodies' moves: a collider or body came, went or was
    // rebuilt, or a collider of no body moved.
    std::uint64_t layoutChangeCount() const;
    // True when no solid collider reaches into the box between the corners low and high (world,
    // m), so that no ray inside it hits anything; false when one may. Told by bounds: each
    // static's as the rays see it, each body's at its pose now. The bodies alone: only them.
    // With more than a few bodies in the world the answer is false: a ray is cheaper then.
    bool isBoxClear(const Vec3& low, const Vec3& high);
    bool isBoxClearOfBodies(const Vec3& low, const Vec3& high);
    // How many rays have been cast through raycast() (a measure of the cost of their users).
    std::uint64_t raycastCount() const;

  private:
    friend class Collider;
    friend class Rigidbody;
    friend class WheelCollider;
    struct Impl;

    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    void addBody(Rigidbody& rigidbody);
    void removeBody(Rigidbody& rigidbody);
    // A rigid body's mass, drag, gravity, constraints or kinematic switch changed.
    void updateBody(Rigidbody& rigidbody);
    // Its centre of mass changed: the compound and the wheels are placed again.
    void reshapeBody(Rigidbody& rigidbody);
    void addWheel(WheelCollider& wheel);
    void removeWheel(WheelCollider& wheel);

    std::unique_ptr<Impl> impl_;
};

}  // namespace velmoro::engine
