// What the physics keeps for each body and collider next to its Bullet objects (inside the
// physics layer only).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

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

// An object's local pose and parent as the physics last saw them, to notice that code moved
// the object.
struct SeenPose {
    const Transform* transform;
    const Transform* parent;
    Vec3 position;
    Quat rotation;
    Vec3 scale;

    static SeenPose of(const Transform& transform);
    bool hasChanged() const;
};

// The poses from an object up to its root: it moves when any of them does.
class PoseWatch {
  public:
    void take(const Transform& transform);
    bool hasChanged() const;

  private:
    std::vector<SeenPose> chain_;
};

struct BodyRecord;
struct ColliderRecord;

// The same for many objects at once. Objects that share ancestors (the walls under one level)
// share their poses: each transform is checked once per step, parents before children.
class PoseWatchList {
  public:
    bool isStale = true;  // must be built again from the records

    void clear();
    void add(ColliderRecord& owner, const Transform& transform);
    // Calls moved(owner) for every owner whose object (or an ancestor) moved, and watches it
    // from its new pose on.
    template <class F>
    void forEachMoved(F&& moved);

  private:
    struct Node {
        SeenPose pose;
        std::size_t parent;  // kNoParent for a root
    };
    static constexpr std::size_t kNoParent = static_cast<std::size_t>(-1);
    std::size_t nodeOf(const Transform& transform);

    std::vector<Node> nodes_;  // every parent before its children
    std::unordered_map<const Transform*, std::size_t> nodeIndex_;
    std::vector<std::pair<ColliderRecord*, std::size_t>> owners_;
    std::vector<std::uint8_t> hasMoved_;
};

struct ColliderRecord {
    Collider* collider = nullptr;
    std::uint64_t sequence = 0;
    ColliderShape shape;
    BodyRecord* body = nullptr;  // the body it belongs to; null: static
    // A collider's own Bullet object: a static collider's, or a trigger's (a trigger is never
    // part of a body's compound, so that it never pushes).
    std::unique_ptr<btCollisionObject> object;
    bool isTrigger = false;
};

struct BodyRecord {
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
    PoseWatch watch;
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

template <class F>
void PoseWatchList::forEachMoved(F&& moved) {
    // Per node: 1, it or an ancestor moved; 2, it moved itself.
    hasMoved_.resize(nodes_.size());
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const std::size_t parent = nodes_[i].parent;
        const bool isOwnMove = nodes_[i].pose.hasChanged();
        const bool isMoved = isOwnMove || (parent != kNoParent && (hasMoved_[parent] & 1) != 0);
        hasMoved_[i] = static_cast<std::uint8_t>((isMoved ? 1 : 0) | (isOwnMove ? 2 : 0));
    }
    for (const auto& [owner, node] : owners_) {
        if ((hasMoved_[node] & 1) != 0) moved(*owner);
    }
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if ((hasMoved_[i] & 2) == 0) continue;
        Node& n = nodes_[i];
        const Transform& t = *n.pose.transform;
        // Moved to another parent: the tree is built again.
        if (t.parent() != n.pose.parent) isStale = true;
        n.pose = SeenPose::of(t);
    }
}

// The collider a Bullet object stands for at a compound child index and world point.
Collider* colliderOf(const btCollisionObject& object, int childIndex, const btVector3& worldPoint);

}  // namespace detail
}  // namespace velmoro::engine
