// Collider: the common base of the collider components (box, sphere, capsule, mesh). A collider
// belongs to the nearest rigid body on its object or an ancestor (the body's compound shape);
// with none it is static. An object with an Animator makes its colliders a kinematic body of
// their own, moved by the animation (see animator.h). Which body a collider belongs to is
// settled when it is enabled, and again when a body above it is enabled or disabled.
#pragma once

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/physics/collision.h"

class btCollisionShape;

namespace velmoro::engine {

class Rigidbody;
namespace detail {
struct ColliderRecord;
}

// A collider's Bullet shape around its centre, already scaled; or why it has none.
struct ColliderShape {
    std::shared_ptr<const void> keepAlive;    // what the shape points into
    std::unique_ptr<btCollisionShape> shape;  // null when the collider cannot collide
    std::string error;                        // why shape is null
};

class Collider : public Component {
  public:
    // Scene data, read when the collider is enabled: to change them on a live collider, disable
    // and enable it.
    // A trigger blocks nothing; bodies' colliders that start overlapping it send trigger enter.
    bool isTrigger = false;
    // Where the shape's centre sits in the object's own frame (scaled by the object's scale).
    Vec3 center{0.0f};

    // The rigid body this collider moves with, or null (static, or an animated object's body).
    Rigidbody* attachedRigidbody() const;
    // True while the collider takes part in the physics (enabled, active, with a shape).
    bool isColliding() const;

    static void describe(ClassBuilder<Collider>& c);

  protected:
    void onEnable() override;
    void onDisable() override;

    // The shape around its own origin, for an object whose world scale has these absolute
    // values; the physics places that origin at `center`.
    virtual ColliderShape makeShape(const Vec3& scale) const = 0;

  private:
    friend class PhysicsSystem;
    detail::ColliderRecord* record_ = nullptr;
};

}  // namespace velmoro::engine
