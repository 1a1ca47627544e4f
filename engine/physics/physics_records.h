// What the physics keeps for each body and collider next to its Bullet objects (inside the
// physics layer only).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/transform.h"
#include "engine/physics/collider.h"

namespace velmoro::engine {

class PhysicsSystem;
class Rigidbody;
class WheelCollider;

namespace detail {

class Vehicle;

// Collision groups: statics meet bodies and rays; triggers meet bodies only (so neither rays
// nor wheels see them); bodies meet everything. Animated bodies skip statics, which they
// could never be pushed by.
inline constexpr int kStaticGroup = 1;
inline constexpr int kBodyGroup = 2;
inline constexpr int kTriggerGroup = 4;
inline constexpr int kQueryGroup = 8;
inline constexpr int kStaticMask = kBodyGroup | kQueryGroup;
inline constexpr int kTriggerMask = kBodyGroup;
inline constexpr int kBodyMask = kStaticGroup | kBodyGroup | kTriggerGroup | kQueryGroup;
inline constexpr int kAnimatedMask = kBodyGroup | kTriggerGroup | kQueryGroup;

// Bullet's user index on every object says what its user pointer leads to: a collider's own
// object to its Collider, a body to its BodyRecord (which lists its colliders; each child shape
// of its compound points to its Collider).
enum class ObjectKind : int { Body = 1, Collider = 2 };

struct BodyRecord;

// A collider with a Bullet object of its own hears when code moves its object (or an ancestor),
// and waits in the list of moved colliders until the next step puts its object there. Static
// geometry that nothing moves costs nothing per step.
struct ColliderRecord final : TransformListener {
    void worldPoseChanged(Transform& /*transform*/) override {
        if (isMoveQueued || moved == nullptr) return;
        isMoveQueued = true;
        moved->push_back(this);
    }

    Collider* collider = nullptr;
    std::uint64_t sequence = 0;
    ColliderShape shape;
    BodyRecord* body = nullptr;  // the body it belongs to; null: static
    // A collider's own Bullet object: a static collider's, or a trigger's (a trigger is never
    // part of a body's compound, so that it never pushes).
    std::unique_ptr<btCollisionObject> object;
    bool isTrigger = false;
    std::vector<ColliderRecord*>* moved = nullptr;  // while it has its own object
    bool isMoveQueued = false;
};

// A body hears when its object's pose changes, by code or by its own write-back (which takes
// back the news at once).
struct BodyRecord final : TransformListener {
    void worldPoseChanged(Transform& /*transform*/) override { hasMoved = true; }

    SceneObject* object = nullptr;
    Rigidbody* rigidbody = nullptr;  // null: the kinematic body of an animated object
    std::uint64_t sequence = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;     // null until the first rebuild
    std::vector<ColliderRecord*> members;  // solid colliders; the compound's children, in order
    std::vector<WheelCollider*> wheels;
    std::unique_ptr<Vehicle> vehicle;
    bool isDirty = true;          // the compound and the body must be rebuilt (and the vehicle)
    bool isVehicleDirty = false;  // only the vehicle must be rebuilt
    bool isVehicleInWorld = false;
    bool isKinematicApplied = false;  // what Bullet was last told
    float vehicleMass = 0.0f;         // the mass the wheels' springs were set up for
    bool hasConcaveChild = false;
    bool hasMoved = false;  // by code, since the physics last put it or read it
    bool isListening = false;
    std::optional<Vec3> pendingPosition;
    std::optional<Quat> pendingRotation;
    btVector3 velocityBeforeStep{0, 0, 0};

    bool isKinematic() const;
    bool isDriven() const { return !wheels.empty(); }
    // Offset of the body's centre of mass from its object's origin, in the body's frame.
    Vec3 centerOfMass() const;
    // The collider of this body at a compound child index (as Bullet reports it) and point.
    Collider* colliderAt(int childIndex, const btVector3& worldPoint) const;
};

// The closest hit of a ray, with the compound child it hit, ignoring one object.
class ClosestHit final : public btCollisionWorld::ClosestRayResultCallback {
  public:
    ClosestHit(const btVector3& from, const btVector3& to, const btCollisionObject* ignored)
        : ClosestRayResultCallback(from, to), ignored_(ignored) {
        m_collisionFilterGroup = kQueryGroup;
        m_collisionFilterMask = kStaticGroup | kBodyGroup;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != ignored_ && ClosestRayResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool isNormalInWorld) override {
        // For a compound Bullet reports the child index as the triangle index.
        childIndex =
            result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, isNormalInWorld);
    }

    int childIndex = -1;

  private:
    const btCollisionObject* ignored_;
};

// The world's physics for a component; null, with a log line, when the world has none.
PhysicsSystem* physicsOf(const Component& component);

// The collider a Bullet object stands for at a compound child index and world point.
Collider* colliderOf(const btCollisionObject& object, int childIndex, const btVector3& worldPoint);

}  // namespace detail
}  // namespace velmoro::engine
