// The physics world: Bullet objects for the physics components, the step, and the contact
// events.
#include "engine/physics/physics_system.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/core/portability.h"
#include "engine/physics/animator.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_records.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/vehicle.h"
#include "engine/physics/wheel_collider.h"

namespace velmoro::engine {

using detail::BodyRecord;
using detail::ColliderRecord;
using detail::ObjectKind;

namespace {

// Keeps Bullet's objects in line with the physics components and reports new contacts. A solid
// collider joins the compound of the body above it; a static one or a trigger gets a Bullet object
// of its own. Changes to a body's shape or wheels only mark it, and flush rebuilds it before the
// next step or ray. A step hands moved poses to Bullet, simulates, writes the results back,
// collects contacts and delivers events last, when callbacks may change the scene. The gravity
// here, in metres per second squared, serves both the world and the wheels' springs.
constexpr float kGravity = 9.81f;

// Bullet's pools of contact manifolds and collision algorithms, preset for 4,096 of each, are
// written through page by page when the world is made (4 MB). A level has a few dozen touching
// pairs at most, and past the pool Bullet takes each one from the heap, so a smaller pool loses
// nothing but start-up time.
btDefaultCollisionConstructionInfo smallPools() {
    constexpr int kPooled = 256;
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = kPooled;
    info.m_defaultMaxCollisionAlgorithmPoolSize = kPooled;
    return info;
}

// Bullet drops a compound's contact points as soon as the children's tight bounds part, so a
// pair that lost its points while in contact is tested for this distance (m) before it counts
// as apart.
constexpr float kApartDistance = 0.02f;

// Whether any point of two objects comes within kApartDistance.
struct NearTest final : btCollisionWorld::ContactResultCallback {
    // At its default threshold of 0 Bullet reports no points across a gap, and a pair 0.01 m apart
    // would look parted. Overlapping points have a negative distance and pass too.
    NearTest() { m_closestDistanceThreshold = kApartDistance; }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (point.getDistance() <= kApartDistance) isNear = true;
        return 0;
    }
    bool isNear = false;
};

// The index is checked before the cast, because the same untyped pointer leads to a BodyRecord on
// one object and to a Collider on another.
BodyRecord* bodyRecordOf(const btCollisionObject& object) {
    if (object.getUserIndex() != static_cast<int>(ObjectKind::Body)) return nullptr;
    return static_cast<BodyRecord*>(object.getUserPointer());
}

Collider* colliderOwning(const btCollisionObject& object) {
    if (object.getUserIndex() != static_cast<int>(ObjectKind::Collider)) return nullptr;
    return static_cast<Collider*>(object.getUserPointer());
}

Vec3 absolute(const Vec3& v) {
    return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}

// A single NaN or infinite torque or angle would spread through Bullet into the car's pose, so it
// counts as no input.
float finiteOrZero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// The object's scale moves the centre here but is not part of the pose: the shape was already
// built scaled.
btTransform colliderPose(const Collider& collider) {
    const Transform& t = collider.transform();
    return toBullet(t.transformPoint(collider.center), t.rotation());
}

// A body's pose in Bullet: at its centre of mass, with its object's rotation.
btTransform bodyPose(const Vec3& position, const Quat& rotation, const Vec3& centerOfMass) {
    return toBullet(position + rotation * centerOfMass, rotation);
}

// The inertia of a compound is taken from its bounding box; a body with no shape turns like a
// ball of half a metre, so that it still can.
btVector3 inertiaOf(const btCompoundShape& compound, float mass) {
    btVector3 inertia(0, 0, 0);
    if (compound.getNumChildShapes() > 0) compound.calculateLocalInertia(mass, inertia);
    if (inertia.fuzzyZero()) {
        // A solid ball has 0.4 * m * r * r, and r = 0.5 gives the 0.25: a body of 10 kg gets 1 kg
        // m² about each axis.
        const float ball = 0.4f * mass * 0.25f;
        inertia.setValue(ball, ball, ball);
    }
    return inertia;
}

template <class F>
void deliverTo(SceneObject* target, F&& deliver) {
    // Events are gathered before any is delivered, so an earlier callback may have hidden this
    // target or marked it for destruction by now.
    if (target == nullptr || !target->activeInTree() || target->isDestroyPending()) return;
    const auto& components = target->components();
    // A callback may add components or hide the object.
    for (std::size_t i = 0; i < components.size() && target->activeInTree(); ++i) {
        Component& c = *components[i];
        if (c.isActiveAndEnabled() && !c.isDestroyPending()) deliver(c);
    }
}

}  // namespace

// --- Records ------------------------------------------------------------------------------

namespace detail {

// A body without a Rigidbody belongs to an animated object and is always kinematic. Code that
// finds a body not kinematic may therefore use its Rigidbody without a null test.
bool BodyRecord::isKinematic() const {
    return rigidbody == nullptr || rigidbody->isKinematic();
}

Vec3 BodyRecord::centerOfMass() const {
    return rigidbody != nullptr ? rigidbody->centerOfMass() : Vec3(0.0f);
}

// Takes the child index where it can be relied on, as children and members share one order, and
// otherwise the member whose bounds lie nearest to the point. An index of -1 also leads to the
// search. Null only for a body without solid colliders.
Collider* BodyRecord::colliderAt(int childIndex, const btVector3& worldPoint) const {
    const int count = static_cast<int>(members.size());
    if (count == 0) return nullptr;
    if (count == 1) return members.front()->collider;
    // Bullet puts a triangle's index where a compound's child index goes when the child is a
    // mesh, so with a mesh among the children the index cannot be trusted.
    if (!hasConcaveChild && childIndex >= 0 && childIndex < count) {
        return members[static_cast<std::size_t>(childIndex)]->collider;
    }
    // Children are placed relative to the centre of mass, which is where Bullet has the body, so
    // the inverse pose brings the point into their frame.
    const btVector3 local = body->getWorldTransform().invXform(worldPoint);
    Collider* closest = members.front()->collider;
    btScalar closestDistance = std::numeric_limits<btScalar>::max();
    // Members may have joined since the compound was built, so both counts limit the loop.
    for (int i = 0; i < compound->getNumChildShapes() && i < count; ++i) {
        btVector3 low;
        btVector3 high;
        compound->getChildShape(i)->getAabb(compound->getChildTransform(i), low, high);
        // Per axis, how far the point lies outside the box. With low -1, high 1 and the point at
        // 3, the largest of -4, 2 and 0 is 2; a point inside gives 0. The comparison is strict, so
        // the first of several boxes holding the point wins.
        btVector3 outside = low - local;
        outside.setMax(local - high);
        outside.setMax(btVector3(0, 0, 0));
        if (outside.length2() < closestDistance) {
            closestDistance = outside.length2();
            closest = members[static_cast<std::size_t>(i)]->collider;
        }
    }
    return closest;
}

PhysicsSystem* physicsOf(const Component& component) {
    PhysicsSystem* physics = component.world().subsystem<PhysicsSystem>();
    if (physics == nullptr) {
        component.world().log().error(
            fmt::format("{} on '{}' does nothing: the world has no PhysicsSystem",
                        component.classInfo().name(), component.object().path()));
    }
    return physics;
}

// An object of a collider's own answers directly, while a body must be asked which child was
// meant. Null when the object is marked as neither.
Collider* colliderOf(const btCollisionObject& object, int childIndex, const btVector3& worldPoint) {
    if (Collider* collider = colliderOwning(object)) return collider;
    if (const BodyRecord* body = bodyRecordOf(object))
        return body->colliderAt(childIndex, worldPoint);
    return nullptr;
}

}  // namespace detail

// --- The world ----------------------------------------------------------------------------

struct PhysicsSystem::Impl {
    // A pair of Bullet objects with contact points, keyed by their creation order.
    struct PairKey {
        // The smaller number, so that both orders in which Bullet may report a pair give the same
        // key.
        std::uint64_t first;
        std::uint64_t second;
        bool operator==(const PairKey&) const = default;
    };
    struct PairHash {
        std::size_t operator()(const PairKey& k) const {
            // Creation numbers are small and close together: a plain XOR would give 3 for both (1,
            // 2) and (5, 6). Multiplying first by a large odd constant spreads them.
            return std::hash<std::uint64_t>()(k.first * 0x9E3779B97F4A7C15ull ^ k.second);
        }
    };
    struct Pair {
        std::uint64_t stamp = 0;             // the step it was last seen in
        bool isTouching = false;             // in that step
        bool isActive = false;               // entered, and not yet apart
        btCollisionObject* objects[2] = {};  // by creation order; forgotten with them
        // Bullet owns these and may reuse them in the next step, so they are read only in the step
        // that collected them.
        std::vector<const btPersistentManifold*> manifolds;  // that step's, until active
    };
    // One side of an event: the collider, the object that hears of it, its body.
    struct Side {
        // References rather than pointers, as callbacks of earlier events may destroy any of these
        // before this event's turn; dispatch tests what it gets for null.
        Ref<Collider> collider;
        Ref<SceneObject> target;
        Ref<Rigidbody> rigidbody;
        Vec3 velocity{0.0f};
    };
    struct ContactEvent {
        PairKey order;
        bool isTrigger = false;  // then sides[0] is the trigger
        Side sides[2];
        std::vector<ContactPoint> contacts;  // seen from sides[0]
    };

    // The order of these members matters: the dispatcher uses the configuration and the world
    // points at all four. Destruction runs in reverse, so the world goes before them.
    btDefaultCollisionConfiguration configuration{smallPools()};
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    // Declared after the world and so destroyed before it, which is why the destructor takes each
    // body out by hand. Held by pointer, because Bullet's user pointers and the components'
    // record_ need addresses that stay put while the vector grows.
    std::vector<std::unique_ptr<BodyRecord>> bodies;  // in creation order
    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    std::vector<WheelCollider*> wheels;
    std::vector<ColliderRecord*> movedColliders;  // own Bullet objects that code has moved
    // A layout change counts in both counters and a body's move in this one alone, so this one is
    // never the smaller.
    std::uint64_t changes = 0;
    std::uint64_t layoutChanges = 0;  // the changes but the bodies' moves
    std::uint64_t raycasts = 0;
    // Bodies and colliders draw from one series, so a number names one record of either kind. It
    // starts at 1 because sequenceOf answers 0 for an object that is neither.
    std::uint64_t nextSequence = 1;
    std::unordered_map<PairKey, Pair, PairHash> pairs;
    std::uint64_t stamp = 0;
    std::vector<ContactEvent> events;
    // Scratch space for driveWheels, kept between steps to spare an allocation per car.
    std::vector<detail::WheelDrive> drives;

    static std::uint64_t sequenceOf(const btCollisionObject& object) {
        if (const BodyRecord* body = bodyRecordOf(object)) return body->sequence;
        if (const Collider* collider = colliderOwning(object)) return collider->record_->sequence;
        return 0;
    }

    Impl() {
        world.setGravity(btVector3(0, -kGravity, 0));
        // Only what moves needs its bounds refreshed; moved statics are refreshed one by one.
        world.setForceUpdateAllAabbs(false);
    }

    // Bullet's world must let go of every object before it goes.
    ~Impl() {
        for (auto& b : bodies) {
            // The vehicle acts on the body through the world, so it leaves first.
            if (b->vehicle && b->isVehicleInWorld) world.removeAction(b->vehicle.get());
            if (b->body) world.removeRigidBody(b->body.get());
            if (b->isListening) b->object->transform().removeListener(*b);
            if (b->rigidbody != nullptr) b->rigidbody->record_ = nullptr;
        }
        for (auto& c : colliders) {
            if (c->object) {
                world.removeCollisionObject(c->object.get());
                c->collider->transform().removeListener(*c);
            }
            // The component may outlive the physics; with a null record its queries answer null
            // and false instead of reading freed memory.
            c->collider->record_ = nullptr;
        }
        for (WheelCollider* w : wheels) {
            w->body_ = nullptr;
            w->index_ = -1;
        }
    }

    // --- Who belongs to which body ---------------------------------------------------------

    BodyRecord& animatedBody(SceneObject& object) {
        // One kinematic body per animated object: its first collider makes it and later ones find
        // it here. A record that has a Rigidbody is passed over, even on the same object.
        for (auto& b : bodies) {
            if (b->object == &object && b->rigidbody == nullptr) return *b;
        }
        auto made = std::make_unique<BodyRecord>();
        made->object = &object;
        made->sequence = nextSequence++;
        bodies.push_back(std::move(made));
        return *bodies.back();
    }

    // The nearest rigid body on the object or an ancestor; an animated object is a body too.
    BodyRecord* ownerOf(SceneObject& object) {
        // On each level the Rigidbody is asked before the Animator, so an object with both belongs
        // to the rigid body, while an Animator further down keeps its colliders to itself. A
        // Rigidbody counts only while it has a record.
        for (SceneObject* at = &object; at != nullptr; at = at->parent()) {
            if (auto* rb = at->getComponent<Rigidbody>(); rb != nullptr && rb->record_ != nullptr) {
                return rb->record_;
            }
            // Creates the body when there is none yet, so this lookup can change the list of
            // bodies.
            if (at->getComponent<Animator>() != nullptr) return &animatedBody(*at);
        }
        return nullptr;
    }

    // Unlike ownerOf, this passes through animated objects and creates nothing, so a wheel under
    // an animated part still finds its car.
    static BodyRecord* rigidbodyAbove(SceneObject& object) {
        for (SceneObject* at = &object; at != nullptr; at = at->parent()) {
            if (auto* rb = at->getComponent<Rigidbody>(); rb != nullptr && rb->record_ != nullptr) {
                return rb->record_;
            }
        }
        return nullptr;
    }

    // A change to what is where, other than a body's move.
    void changeLayout() {
        ++changes;
        ++layoutChanges;
    }

    // Gives a collider with a shape its place: a solid one under a body joins the members and
    // waits for the rebuild, any other gets a Bullet object at once. It must not have a place
    // already, or it would collide twice.
    void home(ColliderRecord& c) {
        changeLayout();
        // A trigger notes its body too, so that addEvent can tell the body's own trigger from
        // others, yet it still gets its own object below.
        c.body = ownerOf(c.collider->object());
        if (c.body != nullptr && !c.isTrigger) {
            c.body->members.push_back(&c);
            c.body->isDirty = true;
            return;
        }
        auto object = std::make_unique<btCollisionObject>();
        // Only borrowed: the record owns the shape and must outlast the object.
        object->setCollisionShape(c.shape.shape.get());
        object->setUserPointer(c.collider);
        object->setUserIndex(static_cast<int>(ObjectKind::Collider));
        if (c.isTrigger) {
            object->setCollisionFlags(object->getCollisionFlags() |
                                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
        }
        object->setWorldTransform(colliderPose(*c.collider));
        // Asleep, so that it costs nothing until something awake comes near it.
        object->forceActivationState(ISLAND_SLEEPING);
        // Bullet tests two objects only when each one's group is in the other's mask. A static has
        // group 1 and mask 10, a trigger group 4 and mask 2; 10 & 4 is 0, so the two are never
        // compared.
        world.addCollisionObject(object.get(),
                                 c.isTrigger ? detail::kTriggerGroup : detail::kStaticGroup,
                                 c.isTrigger ? detail::kTriggerMask : detail::kStaticMask);
        c.object = std::move(object);
        // From here on a pose change can queue this record. For a collider inside a compound it
        // stays null and nothing is queued.
        c.moved = &movedColliders;
        c.collider->transform().addListener(c);
    }

    // Undoes home for either kind of place and keeps the shape, so that home can be called again.
    // It may destroy an animated body left empty, after which a pointer to that body is dead.
    void unhome(ColliderRecord& c) {
        changeLayout();
        // Set aside and cleared first: hasAnything looks for colliders that name this body and
        // must not find the one that is leaving.
        BodyRecord* body = c.body;
        c.body = nullptr;
        if (c.object) {
            forgetPairsOf(c.sequence);
            world.removeCollisionObject(c.object.get());
            c.object.reset();
            c.collider->transform().removeListener(c);
            // Left in the queue, it would have prepare write to a Bullet object that is gone.
            if (c.isMoveQueued) std::erase(movedColliders, &c);
            c.isMoveQueued = false;
            c.moved = nullptr;
        } else if (body != nullptr) {
            std::erase(body->members, &c);
            // At once, so that the compound never points at a shape that is gone.
            if (body->compound) body->compound->removeChildShape(c.shape.shape.get());
            body->isDirty = true;
        }
        if (body != nullptr && body->rigidbody == nullptr && !hasAnything(*body))
            destroyBody(*body);
    }

    bool hasAnything(const BodyRecord& body) const {
        // Triggers are not among the members, so the collider records are searched as well: a body
        // with nothing but a trigger must stay, because the trigger points at it.
        if (!body.members.empty() || !body.wheels.empty()) return true;
        return std::any_of(colliders.begin(), colliders.end(),
                           [&](const auto& c) { return c->body == &body; });
    }

    // Only a wheel that is itself enabled says that it has no body: when its car goes, the car's
    // body goes before the wheels.
    void homeWheel(WheelCollider& wheel, bool isEnabling) {
        BodyRecord* body = rigidbodyAbove(wheel.object());
        if (body == nullptr) {
            if (isEnabling && !wheel.hasReportedNoBody_) {
                wheel.hasReportedNoBody_ = true;
                wheel.world().log().error(
                    fmt::format("WheelCollider on '{}' has no Rigidbody on its object or an "
                                "ancestor; the wheel does nothing",
                                wheel.object().path()));
            }
            return;
        }
        wheel.body_ = body;
        body->wheels.push_back(&wheel);
        // A wheel is no child of the compound, so the body's shape stands and the next flush
        // builds only the vehicle anew.
        body->isVehicleDirty = true;
    }

    void unhomeWheel(WheelCollider& wheel) {
        if (wheel.body_ != nullptr) {
            std::erase(wheel.body_->wheels, &wheel);
            wheel.body_->isVehicleDirty = true;
        }
        wheel.body_ = nullptr;
        // -1 says that no mounted wheel stands for this component; rebuildVehicle hands out the
        // number again.
        wheel.index_ = -1;
    }

    // Everything at or under an object finds its body again (a body came or went there).
    void rehomeUnder(const SceneObject& root) {
        const auto isUnder = [&](const SceneObject& o) {
            return &o == &root || o.transform().isChildOf(root.transform());
        };
        // unhome and home may add or drop bodies but leave this vector alone, so the indices hold.
        for (std::size_t i = 0; i < colliders.size(); ++i) {
            ColliderRecord& c = *colliders[i];
            // A collider without a shape was never given a place, so there is nothing to undo.
            if (!c.shape.shape || !isUnder(c.collider->object())) continue;
            unhome(c);
            home(c);
        }
        for (WheelCollider* w : std::vector<WheelCollider*>(wheels)) {
            if (!isUnder(w->object())) continue;
            unhomeWheel(*w);
            homeWheel(*w, false);
        }
    }

    // Colliders must have left the body already, or their records would keep a pointer to it; only
    // the wheels are let go here. The last line frees the record, so the reference is dead on
    // return.
    void destroyBody(BodyRecord& body) {
        changeLayout();
        forgetPairsOf(body.sequence);
        removeVehicle(body);
        if (body.body) world.removeRigidBody(body.body.get());
        if (body.isListening) body.object->transform().removeListener(body);
        for (WheelCollider* w : body.wheels) {
            w->body_ = nullptr;
            w->index_ = -1;
        }
        std::erase_if(bodies, [&](const auto& b) { return b.get() == &body; });
    }

    // --- Building ----------------------------------------------------------------------------

    void flush() {
        for (auto& b : bodies) {
            // The body comes before its vehicle: rebuild drops the vehicle and marks it, and the
            // next line then builds it in the same pass.
            if (b->isDirty) rebuild(*b);
            if (b->isVehicleDirty) rebuildVehicle(*b);
        }
    }

    void rebuild(BodyRecord& b) {
        changeLayout();
        b.isDirty = false;
        removeVehicle(b);
        // Out of the world while its shape and mass change, so that Bullet keeps no bounds or
        // contacts of the old shape. Our pairs stay, as the btRigidBody remains the same object: a
        // body rebuilt while resting on something does not enter it again.
        if (b.body) world.removeRigidBody(b.body.get());
        const Transform& t = b.object->transform();
        const Vec3 position = t.position();
        const Quat rotation = t.rotation();
        const Quat toBody = glm::inverse(rotation);
        const Vec3 com = b.centerOfMass();
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.members.size()));
        b.hasConcaveChild = false;
        // Children are added in the order of the members, on which colliderAt relies.
        for (ColliderRecord* m : b.members) {
            const Transform& ct = m->collider->transform();
            // The world offset is turned into the body's frame and taken from the centre of mass.
            // An unrotated body at (10, 0, 0) with its centre of mass at (0, 0.5, 0) and a
            // collider at (10, 2, 0) gives (0, 1.5, 0).
            const Vec3 offset = toBody * (ct.transformPoint(m->collider->center) - position) - com;
            compound->addChildShape(toBullet(offset, toBody * ct.rotation()), m->shape.shape.get());
            if (m->shape.shape->isConcave()) b.hasConcaveChild = true;
        }
        if (!b.body) {
            // The mass of 0 is only a start, as applyMotion sets the real one below. There is no
            // motion state, because poses are written and read directly.
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, compound.get());
            b.body = std::make_unique<btRigidBody>(info);
            b.body->setUserPointer(&b);
            b.body->setUserIndex(static_cast<int>(ObjectKind::Body));
            // Noted before applyMotion, so that a body starting out kinematic is not taken for one
            // just switched, which would clear the velocities set next.
            b.isKinematicApplied = b.isKinematic();
            if (b.rigidbody != nullptr) {
                // removeBody leaves the last velocities in the Rigidbody; handing them back lets a
                // body that was disabled go on moving when it returns.
                b.body->setLinearVelocity(toBullet(b.rigidbody->velocity_));
                b.body->setAngularVelocity(toBullet(b.rigidbody->angularVelocity_));
            }
        } else {
            b.body->setCollisionShape(compound.get());
        }
        // The body already points at the new compound, so the old one can be freed by this move.
        b.compound = std::move(compound);
        const btTransform pose = bodyPose(position, rotation, com);
        b.body->setWorldTransform(pose);
        // Bullet derives a kinematic body's velocity from the difference between these two poses;
        // set alike, a rebuild does not count as motion.
        b.body->setInterpolationWorldTransform(pose);
        // Before the body is added, because Bullet looks at its flags then: one marked static
        // would not be listed among the bodies it moves.
        applyMotion(b);
        world.addRigidBody(b.body.get(), detail::kBodyGroup,
                           b.rigidbody != nullptr ? detail::kBodyMask : detail::kAnimatedMask);
        if (!b.isListening) {
            b.object->transform().addListener(b);
            b.isListening = true;
        }
        b.hasMoved = false;
        b.isVehicleDirty = true;
    }

    // Mass, drag, gravity, constraints, sleeping and the kinematic switch, in place.
    void applyMotion(BodyRecord& b) {
        btRigidBody& body = *b.body;
        const bool isKinematic = b.isKinematic();
        const Rigidbody* rb = b.rigidbody;
        // Bullet takes a mass of 0 as immovable, so a dynamic body keeps at least a gram.
        const float mass = isKinematic ? 0.0f : std::max(rb->mass(), 1e-3f);
        body.setMassProps(mass, isKinematic ? btVector3(0, 0, 0) : inertiaOf(*b.compound, mass));
        body.updateInertiaTensor();
        // setMassProps marks a massless body static; a kinematic one must stay in the list of
        // bodies Bullet moves, or it could never become dynamic again.
        int flags = body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT;
        flags = isKinematic ? flags | btCollisionObject::CF_KINEMATIC_OBJECT
                            : flags & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(flags);
        if (rb != nullptr) {
            // Bullet reads damping as the share of velocity lost per second: 0.1 leaves 90 % after
            // one second and 1 stops the body at once.
            body.setDamping(std::clamp(rb->drag(), 0.0f, 1.0f),
                            std::clamp(rb->angularDrag(), 0.0f, 1.0f));
            body.setAngularFactor(btVector3(rb->isRotationFrozen(0) ? 0 : 1,
                                            rb->isRotationFrozen(1) ? 0 : 1,
                                            rb->isRotationFrozen(2) ? 0 : 1));
        }
        if (!isKinematic && rb->useGravity()) {
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(world.getGravity());
        } else {
            // The flag is needed besides the zero: Bullet gives its own gravity to a dynamic body
            // without it when the body is added.
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
        if (isKinematic != b.isKinematicApplied) {
            // Frozen where it is when switched on, at rest when handed back.
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.setInterpolationWorldTransform(body.getWorldTransform());
            b.isKinematicApplied = isKinematic;
        }
        // Kept awake, because a kinematic body must carry what rests on it when it sets off, and a
        // parked car must answer its wheels.
        if (isKinematic || b.isDriven()) {
            body.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            // Bullet ignores ordinary requests to leave this state, activate included, so it has
            // to be forced.
            if (body.getActivationState() == DISABLE_DEACTIVATION)
                body.forceActivationState(ACTIVE_TAG);
            body.activate(true);
        }
        if (b.vehicle) {
            // A frozen car's wheels would divide by its zero mass.
            const bool shouldDrive = !isKinematic;
            // Guarded by what the world already has, so that repeated calls neither add the
            // vehicle twice nor remove it twice.
            if (shouldDrive && !b.isVehicleInWorld) world.addAction(b.vehicle.get());
            if (!shouldDrive && b.isVehicleInWorld) world.removeAction(b.vehicle.get());
            b.isVehicleInWorld = shouldDrive;
            // Spring and damper values are divided by the mass when the wheels are mounted, so a
            // new mass needs a new vehicle.
            if (b.vehicleMass != mass && shouldDrive) b.isVehicleDirty = true;
        }
    }

    void removeVehicle(BodyRecord& b) {
        if (b.vehicle && b.isVehicleInWorld) world.removeAction(b.vehicle.get());
        b.isVehicleInWorld = false;
        b.vehicle.reset();
        for (WheelCollider* w : b.wheels) w->index_ = -1;
    }

    void rebuildVehicle(BodyRecord& b) {
        b.isVehicleDirty = false;
        if (!b.body) return;  // the rebuild still to come builds it
        removeVehicle(b);
        if (b.wheels.empty() || b.rigidbody == nullptr) {
            // With its last wheel gone the body is no longer driven, and this lets it fall asleep
            // again.
            applyMotion(b);
            return;
        }
        auto vehicle = std::make_unique<detail::Vehicle>(*b.body, world);
        const Transform& t = b.object->transform();
        const Quat toBody = glm::inverse(t.rotation());
        const Vec3 com = b.centerOfMass();
        const float mass = std::max(b.rigidbody->mass(), 1e-3f);
        // 1200 kg on four wheels is 300 kg each. A spring of 30000 N/m sags 300 * 9.81 / 30000 =
        // 0.098 m under that, so 0.2 m of travel with a target of 0.5 gives a rest length of 0.1 +
        // 0.098 = 0.198 m.
        const float share = mass / static_cast<float>(b.wheels.size());
        for (std::size_t i = 0; i < b.wheels.size(); ++i) {
            const WheelCollider& w = *b.wheels[i];
            // At least 1, because the rest length divides by it.
            const float spring = std::max(static_cast<float>(w.spring), 1.0f);
            const float travel = std::max(static_cast<float>(w.suspensionDistance), 0.0f);
            const float target = std::clamp(static_cast<float>(w.targetPosition), 0.0f, 1.0f);
            detail::WheelMount mount;
            // Measured from the centre of mass, like the compound's children.
            mount.connection = toBullet(toBody * (w.transform().position() - t.position()) - com);
            // Bullet's spring pushes with no force at its rest length; this one carries the
            // wheel's share of the weight at the target position.
            mount.restLength = travel * (1.0f - target) + share * kGravity / spring;
            mount.radius = std::max(static_cast<float>(w.radius), 0.01f);
            // Per kilogram of the whole body, not of the wheel's share: 30000 / 1200 = 25.
            mount.stiffness = spring / mass;
            mount.damping = std::max(static_cast<float>(w.damper), 0.0f) / mass;
            // One grip limit per wheel, which Bullet weighs as half the forward force plus the
            // sideways force.
            mount.frictionSlip = std::max(
                std::min(2.0f * w.forwardFriction, static_cast<float>(w.sidewaysFriction)), 0.0f);
            vehicle->mountWheel(mount);
            // The place in b.wheels is also the vehicle's wheel number, and driveWheels relies on
            // the two agreeing.
            b.wheels[i]->index_ = static_cast<int>(i);
        }
        vehicle->resetWheels();
        b.vehicle = std::move(vehicle);
        // Stored before applyMotion, which would otherwise see a changed mass and mark the vehicle
        // for another rebuild.
        b.vehicleMass = mass;
        applyMotion(b);
    }

    // --- The step ----------------------------------------------------------------------------

    void prepare(float dt) {
        for (auto& b : bodies) {
            if (!b->body) continue;
            btRigidBody& body = *b->body;
            const Transform& t = b->object->transform();
            const Vec3 com = b->centerOfMass();
            // Position and rotation can be pending separately; the half that is missing is taken
            // from the object's transform.
            const bool isMoved = b->pendingPosition || b->pendingRotation;
            if (b->isKinematic()) {
                if (isMoved || b->hasMoved) ++changes;
                // Bullet gives a kinematic body the velocity that takes it to this pose.
                body.setWorldTransform(bodyPose(b->pendingPosition.value_or(t.position()),
                                                b->pendingRotation.value_or(t.rotation()), com));
            } else if (isMoved || b->hasMoved) {
                ++changes;
                const btTransform pose = bodyPose(b->pendingPosition.value_or(t.position()),
                                                  b->pendingRotation.value_or(t.rotation()), com);
                body.setWorldTransform(pose);
                // Setting both poses makes this a jump and not a movement. The velocity is left as
                // it was.
                body.setInterpolationWorldTransform(pose);
                // Asleep, the body would hang in the air where code has put it.
                body.activate(true);
            }
            b->hasMoved = false;
            // Noted before the solver changes it, so that a collision reports the speed of the
            // impact and not of the rebound.
            b->velocityBeforeStep = body.getLinearVelocity();
            if (b->vehicle && b->isVehicleInWorld) driveWheels(*b, dt);
        }
        // Reading the pose again also lets each hear of its next move.
        if (!movedColliders.empty()) changeLayout();
        for (ColliderRecord* c : movedColliders) {
            c->isMoveQueued = false;
            c->object->setWorldTransform(colliderPose(*c->collider));
            // Bullet refreshes bounds by itself only for what is awake, so without this a moved
            // static would still be found at its old place.
            world.updateSingleAabb(c->object.get());
        }
        movedColliders.clear();
    }

    void driveWheels(BodyRecord& b, float dt) {
        drives.resize(b.wheels.size());
        for (std::size_t i = 0; i < b.wheels.size(); ++i) {
            const WheelCollider& w = *b.wheels[i];
            const float radius = std::max(static_cast<float>(w.radius), 0.01f);
            const float wheelMass = std::max(static_cast<float>(w.mass), 0.01f);
            // The last value is the inertia of a solid disc about its axle: 20 kg at a radius of
            // 0.3 m gives 0.5 * 20 * 0.09 = 0.9 kg m².
            drives[i] = detail::WheelDrive{finiteOrZero(w.motorTorque), finiteOrZero(w.brakeTorque),
                                           std::max(finiteOrZero(w.dampingRate), 0.0f), radius,
                                           0.5f * wheelMass * radius * radius};
            b.vehicle->setSteeringValue(glm::radians(finiteOrZero(w.steerAngle)),
                                        static_cast<int>(i));
        }
        b.vehicle->drive(drives, dt);
    }

    void writeBack() {
        for (auto& b : bodies) {
            if (!b->body) continue;
            Transform& t = b->object->transform();
            if (!b->isKinematic()) {
                // A sleeping body has not moved, so its object is left alone and its listeners
                // hear nothing.
                if (b->body->isActive()) {
                    const btTransform& pose = b->body->getWorldTransform();
                    const Quat rotation = toEngine(pose.getRotation());
                    // Undoes bodyPose: the turned offset of the centre of mass is taken away again
                    // to reach the object's origin.
                    const Vec3 position = toEngine(pose.getOrigin()) - rotation * b->centerOfMass();
                    if (position != t.position() || rotation != t.rotation()) ++changes;
                    t.setPositionAndRotation(position, rotation);
                    // Its own move is no news; reading the pose back lets it hear the next.
                    static_cast<void>(t.rotation());
                    // Writing the pose set this through worldPoseChanged. Left set, it would make
                    // prepare place and wake the body every step, and the body could never fall
                    // asleep.
                    b->hasMoved = false;
                }
            } else {
                if (b->pendingPosition || b->pendingRotation) ++changes;
                // The object follows only now that Bullet has moved the body. A pose set through
                // the transform itself is already there and needs no writing.
                if (b->pendingPosition) t.setPosition(*b->pendingPosition);
                if (b->pendingRotation) t.setRotation(*b->pendingRotation);
            }
            b->pendingPosition.reset();
            b->pendingRotation.reset();
        }
    }

    // --- Contacts ----------------------------------------------------------------------------

    void collectContacts() {
        // A pair carrying an older number than this had no contact points in this step.
        ++stamp;
        const int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            // Bullet keeps manifolds for pairs that are merely close, and those may be empty.
            if (points == 0) continue;
            bool isTouching = false;
            for (int j = 0; j < points && !isTouching; ++j) {
                // Points can appear shortly before the surfaces meet, with a positive distance;
                // these keep a pair listed but do not let it enter.
                isTouching = m->getContactPoint(j).getDistance() <= 0;
            }
            const std::uint64_t a = sequenceOf(*m->getBody0());
            const std::uint64_t b = sequenceOf(*m->getBody1());
            Pair& pair = pairs[PairKey{std::min(a, b), std::max(a, b)}];
            // Compounds can give one pair several manifolds. The first in a step resets the pair
            // and the others add to it.
            if (pair.stamp != stamp) {
                pair.stamp = stamp;
                pair.isTouching = false;
                pair.manifolds.clear();
                const bool isInOrder = a < b;
                pair.objects[0] =
                    const_cast<btCollisionObject*>(isInOrder ? m->getBody0() : m->getBody1());
                pair.objects[1] =
                    const_cast<btCollisionObject*>(isInOrder ? m->getBody1() : m->getBody0());
            }
            pair.isTouching = pair.isTouching || isTouching;
            if (!pair.isActive) pair.manifolds.push_back(m);
        }
        for (auto it = pairs.begin(); it != pairs.end();) {
            Pair& pair = it->second;
            // A pair with points stays even when none touches, so an object trembling just above
            // the floor does not enter it over and over. Without points it stays only if it has
            // entered and is still near; the costly test runs for those alone.
            if (pair.stamp != stamp && !(pair.isActive && isNear(pair))) {
                it = pairs.erase(it);  // apart: the pair may enter again
                continue;
            }
            if (!pair.isActive && pair.isTouching) {
                pair.isActive = true;
                addEvent(it->first, pair);
            }
            ++it;
        }
        // The pairs come out of a hash map in no useful order. Sorting by creation order settles
        // the order of delivery, and as a pair gives at most one event per step there are no ties.
        std::sort(events.begin(), events.end(), [](const ContactEvent& x, const ContactEvent& y) {
            return x.order.first != y.order.first ? x.order.first < y.order.first
                                                  : x.order.second < y.order.second;
        });
    }

    bool isNear(const Pair& pair) {
        NearTest test;
        world.contactPairTest(pair.objects[0], pair.objects[1], test);
        return test.isNear;
    }

    // A Bullet object is about to go: its pairs go first, so that none points at it.
    void forgetPairsOf(std::uint64_t sequence) {
        // Forgetting also ends the contact: a collider that is given a new place while still
        // touching something enters it afresh.
        std::erase_if(pairs, [&](const auto& entry) {
            return entry.first.first == sequence || entry.first.second == sequence;
        });
    }

    // For a body the listener is the body's object, wherever below it the touched collider sits. A
    // collider with its own Bullet object is heard on its own object and counts as at rest.
    Side sideOf(const btCollisionObject& object, int childIndex, const btVector3& point) {
        Side side;
        side.collider = detail::colliderOf(object, childIndex, point);
        if (const BodyRecord* body = bodyRecordOf(object)) {
            side.target = body->object;
            side.rigidbody = body->rigidbody;
            side.velocity = toEngine(body->velocityBeforeStep);
        } else if (side.collider) {
            side.target = &side.collider->object();
        }
        return side;
    }

    // Turns this step's touching points into one event. Nothing is queued when a side has no
    // collider, when both are triggers, or when a trigger meets a static collider or its own body.
    // The pair stays active even then, so it is not tried again until it has parted.
    void addEvent(const PairKey& order, const Pair& pair) {
        ContactEvent event;
        event.order = order;
        bool hasSides = false;
        for (const btPersistentManifold* m : pair.manifolds) {
            // sides[0] is the object created first.
            const bool isSwapped = sequenceOf(*m->getBody0()) != order.first;
            const btCollisionObject& a = isSwapped ? *m->getBody1() : *m->getBody0();
            const btCollisionObject& b = isSwapped ? *m->getBody0() : *m->getBody1();
            for (int j = 0; j < m->getNumContacts(); ++j) {
                const btManifoldPoint& p = m->getContactPoint(j);
                if (p.getDistance() > 0) continue;
                const btVector3& onA = isSwapped ? p.m_positionWorldOnB : p.m_positionWorldOnA;
                const btVector3& onB = isSwapped ? p.m_positionWorldOnA : p.m_positionWorldOnB;
                // The first touching point decides which colliders are named, even if later points
                // lie on other children.
                if (!hasSides) {
                    hasSides = true;
                    event.sides[0] = sideOf(a, isSwapped ? p.m_index1 : p.m_index0, onA);
                    event.sides[1] = sideOf(b, isSwapped ? p.m_index0 : p.m_index1, onB);
                }
                // Bullet's normal points from B to A, which is from the other side toward ours.
                const btVector3 normal = isSwapped ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
                event.contacts.push_back(
                    ContactPoint{toEngine((onA + onB) * 0.5f), toEngine(normal), p.getDistance()});
            }
        }
        if (!hasSides || !event.sides[0].collider || !event.sides[1].collider) return;
        const bool isATrigger = event.sides[0].collider->record_->isTrigger;
        const bool isBTrigger = event.sides[1].collider->record_->isTrigger;
        if (isATrigger || isBTrigger) {
            if (isATrigger == isBTrigger) return;
            // The points were gathered as seen from the old sides[0], which does no harm as a
            // trigger event drops them below.
            if (isBTrigger) std::swap(event.sides[0], event.sides[1]);
            // Only a body's collider enters a trigger, and never its own trigger.
            const Collider& trigger = *event.sides[0].collider;
            const Collider& entering = *event.sides[1].collider;
            const BodyRecord* enteringBody = entering.record_->body;
            if (enteringBody == nullptr || enteringBody == trigger.record_->body) return;
            event.isTrigger = true;
            event.sides[0].target = &trigger.object();
            event.contacts.clear();
        }
        events.push_back(std::move(event));
    }

    void dispatch() {
        // The events are moved out first, so that callbacks run while the member list is empty.
        std::vector<ContactEvent> due;
        due.swap(events);
        for (const ContactEvent& e : due) {
            Collider* c0 = e.sides[0].collider.get();
            Collider* c1 = e.sides[1].collider.get();
            // A callback of an earlier event may have disabled or destroyed either collider.
            if (c0 == nullptr || c1 == nullptr || !c0->isColliding() || !c1->isColliding())
                continue;
            if (e.isTrigger) {
                deliverTo(e.sides[0].target.get(),
                          [&](Component& c) { World::deliverTriggerEnter(c, *c1); });
                // Asked again, because the trigger's own listeners ran in between and may have
                // disabled either side.
                if (!c0->isColliding() || !c1->isColliding()) continue;
                deliverTo(e.sides[1].target.get(),
                          [&](Component& c) { World::deliverTriggerEnter(c, *c0); });
                continue;
            }
            for (int side = 0; side < 2; ++side) {
                const Side& self = e.sides[side];
                const Side& other = e.sides[1 - side];
                Collision collision;
                collision.collider = other.collider.get();
                collision.thisCollider = self.collider.get();
                if (collision.collider == nullptr || collision.thisCollider == nullptr ||
                    !collision.collider->isColliding() || !collision.thisCollider->isColliding()) {
                    break;
                }
                collision.object = &collision.collider->object();
                collision.rigidbody = other.rigidbody.get();
                // Hitting a wall at 5 m/s along x gives 0 - 5 = -5 on the mover's side and +5 on
                // the wall's.
                collision.relativeVelocity = other.velocity - self.velocity;
                collision.contacts = e.contacts;
                if (side == 1) {
                    // Stored as seen from sides[0]; the copy for the other side needs them turned
                    // round.
                    for (ContactPoint& p : collision.contacts) p.normal = -p.normal;
                }
                deliverTo(self.target.get(),
                          [&](Component& c) { World::deliverCollisionEnter(c, collision); });
            }
        }
        due.clear();
        if (events.empty()) events.swap(due);  // keeps the capacity
    }
};

// --- PhysicsSystem -------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem() : impl_(std::make_unique<Impl>()) {}

// Defined here because Impl is complete only in this file, and the unique_ptr must see it whole to
// delete it.
PhysicsSystem::~PhysicsSystem() = default;

// The order matters: prepare needs the bodies flush has built, poses are written back before
// callbacks can read them, and dispatch comes last because callbacks may add or remove bodies and
// colliders.
void PhysicsSystem::physicsStep(World& /*world*/, float dt) {
    impl_->flush();
    impl_->prepare(dt);
    // No substeps: exactly one Bullet step of dt.
    impl_->world.stepSimulation(dt, 0);
    impl_->writeBack();
    impl_->collectContacts();
    impl_->dispatch();
}

// Pending rebuilds are done first, but a body that code has only moved is still hit where Bullet
// last had it, until the next step hands the new pose over.
std::optional<RaycastHit> PhysicsSystem::raycast(const Vec3& origin, const Vec3& direction,
                                                 float maxDistance) {
    const float length = glm::length(direction);
    // The comparisons are written negated so that NaN fails them too, and one bad coordinate is
    // enough to make the sum not finite.
    if (!(maxDistance > 0.0f) || !std::isfinite(maxDistance) || !(length > 1e-6f) ||
        !std::isfinite(length) || !std::isfinite(origin.x + origin.y + origin.z)) {
        return std::nullopt;
    }
    impl_->flush();
    ++impl_->raycasts;
    const btVector3 from = toBullet(origin);
    // The direction may have any length, as it is normalised here. Bullet then reports the hit as
    // a fraction of the ray: 0.2 of a 50 m ray is a distance of 10 m.
    const btVector3 to = toBullet(origin + direction / length * maxDistance);
    detail::ClosestHit hit(from, to, nullptr);
    impl_->world.rayTest(from, to, hit);
    if (!hit.hasHit()) return std::nullopt;
    Collider* collider =
        detail::colliderOf(*hit.m_collisionObject, hit.childIndex, hit.m_hitPointWorld);
    if (collider == nullptr) return std::nullopt;
    btVector3 normal = hit.m_hitNormalWorld;
    if (normal.length2() > 0) normal.normalize();
    return RaycastHit{toEngine(hit.m_hitPointWorld), toEngine(normal),
                      hit.m_closestHitFraction * maxDistance, collider};
}

std::uint64_t PhysicsSystem::changeCount() const {
    return impl_->changes;
}

std::uint64_t PhysicsSystem::layoutChangeCount() const {
    return impl_->layoutChanges;
}

bool PhysicsSystem::isBoxClear(const Vec3& low, const Vec3& high) {
    if (!isBoxClearOfBodies(low, high)) return false;
    // The statics a ray could hit, by the bounds the broadphase keeps for them.
    struct StaticInBox final : btBroadphaseAabbCallback {
        bool isFound = false;
        bool process(const btBroadphaseProxy* proxy) override {
            isFound = (proxy->m_collisionFilterGroup & detail::kStaticGroup) != 0 &&
                      (proxy->m_collisionFilterMask & detail::kQueryGroup) != 0;
            return !isFound;
        }
    } found;
    impl_->broadphase.aabbTest(toBullet(low), toBullet(high), found);
    return !found.isFound;
}

// False means only that a body may be in the box: bounds are compared and not shapes, and with
// more than 8 bodies it is the answer without a look. Bounds that just touch the box count as
// inside.
bool PhysicsSystem::isBoxClearOfBodies(const Vec3& low, const Vec3& high) {
    // Each body's bounds are worked out from its pose: past a few bodies a ray costs less.
    constexpr std::size_t kMostBodiesLookedAt = 8;
    if (impl_->bodies.size() > kMostBodiesLookedAt) return false;
    impl_->flush();
    const btVector3 boxLow = toBullet(low);
    const btVector3 boxHigh = toBullet(high);
    for (const auto& b : impl_->bodies) {
        if (!b->body) continue;
        btVector3 bodyLow;
        btVector3 bodyHigh;
        b->body->getCollisionShape()->getAabb(b->body->getWorldTransform(), bodyLow, bodyHigh);
        if (TestAabbAgainstAabb2(boxLow, boxHigh, bodyLow, bodyHigh)) return false;
    }
    return true;
}

std::uint64_t PhysicsSystem::raycastCount() const {
    return impl_->raycasts;
}

// The record is kept even when no shape comes of it. isColliding then answers false, and rehoming
// and removal pass over its missing place.
void PhysicsSystem::addCollider(Collider& collider) {
    auto record = std::make_unique<ColliderRecord>();
    record->collider = &collider;
    record->sequence = impl_->nextSequence++;
    record->isTrigger = collider.isTrigger;
    // makeShape expects absolute values: a mirroring scale of (-2, 1, 1) builds the same shape as
    // (2, 1, 1).
    record->shape = collider.makeShape(absolute(collider.transform().lossyScale()));
    ColliderRecord& c = *record;
    // Set before home, since sequenceOf reaches the record through the collider.
    collider.record_ = record.get();
    impl_->colliders.push_back(std::move(record));
    if (!c.shape.shape) {
        collider.world().log().error(fmt::format("{} on '{}' does not collide: {}",
                                                 collider.classInfo().name(),
                                                 collider.object().path(), c.shape.error));
        return;
    }
    c.shape.shape->setUserPointer(&collider);
    impl_->home(c);
}

void PhysicsSystem::removeCollider(Collider& collider) {
    ColliderRecord* c = collider.record_;
    if (c == nullptr) return;
    if (c->shape.shape) impl_->unhome(*c);
    collider.record_ = nullptr;
    // Frees the shape along with the record, so it must follow unhome, which takes the shape out
    // of Bullet.
    std::erase_if(impl_->colliders, [&](const auto& r) { return r.get() == c; });
}

void PhysicsSystem::addBody(Rigidbody& rigidbody) {
    auto record = std::make_unique<BodyRecord>();
    record->object = &rigidbody.object();
    record->rigidbody = &rigidbody;
    record->sequence = impl_->nextSequence++;
    // Needed before rehomeUnder, because ownerOf recognises a Rigidbody by its record. The
    // btRigidBody itself is made by the next flush.
    rigidbody.record_ = record.get();
    impl_->bodies.push_back(std::move(record));
    impl_->rehomeUnder(rigidbody.object());
}

// Everything the body held is let go before it is destroyed and given a place afterwards, so it
// joins the next body above or becomes static.
void PhysicsSystem::removeBody(Rigidbody& rigidbody) {
    BodyRecord* b = rigidbody.record_;
    if (b == nullptr) return;
    if (b->body) {
        rigidbody.velocity_ = toEngine(b->body->getLinearVelocity());
        rigidbody.angularVelocity_ = toEngine(b->body->getAngularVelocity());
    }
    // Cleared early, so that ownerOf passes this Rigidbody by when the colliders look for a new
    // place below.
    rigidbody.record_ = nullptr;
    std::vector<ColliderRecord*> members;
    // Found through the records and not the member list, which lacks the body's triggers.
    for (auto& c : impl_->colliders) {
        if (c->body == b) members.push_back(c.get());
    }
    for (ColliderRecord* c : members) impl_->unhome(*c);
    // A copy, because unhomeWheel erases from the body's own list and destroyBody then frees it.
    const std::vector<WheelCollider*> wheels = b->wheels;
    for (WheelCollider* w : wheels) impl_->unhomeWheel(*w);
    impl_->destroyBody(*b);
    for (ColliderRecord* c : members) impl_->home(*c);
    for (WheelCollider* w : wheels) impl_->homeWheel(*w, false);
}

void PhysicsSystem::updateBody(Rigidbody& rigidbody) {
    BodyRecord* b = rigidbody.record_;
    // Before the first rebuild there is no Bullet body to change, and that rebuild reads the
    // current values anyway.
    if (b != nullptr && b->body) impl_->applyMotion(*b);
}

void PhysicsSystem::reshapeBody(Rigidbody& rigidbody) {
    // Only marked, so several changes before the next step or ray cost one rebuild.
    if (rigidbody.record_ != nullptr) rigidbody.record_->isDirty = true;
}

void PhysicsSystem::addWheel(WheelCollider& wheel) {
    // Listed even when no body is found, so that a Rigidbody enabled above it later picks the
    // wheel up through rehomeUnder.
    impl_->wheels.push_back(&wheel);
    impl_->homeWheel(wheel, true);
}

void PhysicsSystem::removeWheel(WheelCollider& wheel) {
    impl_->unhomeWheel(wheel);
    std::erase(impl_->wheels, &wheel);
}

}  // namespace velmoro::engine
