// Colliders: what every collider component has in common.
#include "engine/physics/collider.h"

#include "engine/physics/physics_records.h"
#include "engine/physics/physics_system.h"

namespace velmoro::engine {

// Ties a collider component to its record in the physics: enabling asks for one, disabling gives
// it up, and both queries read it.
Rigidbody* Collider::attachedRigidbody() const {
    return record_ != nullptr && record_->body != nullptr ? record_->body->rigidbody : nullptr;
}

bool Collider::isColliding() const {
    // A record exists even when no shape could be made.
    return record_ != nullptr && record_->shape.shape != nullptr;
}

void Collider::describe(ClassBuilder<Collider>& c) {
    c.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
}

void Collider::onEnable() {
    if (PhysicsSystem* physics = detail::physicsOf(*this)) physics->addCollider(*this);
}

void Collider::onDisable() {
    // Looks the system up directly, since physicsOf would log its absence again.
    if (PhysicsSystem* physics = world().subsystem<PhysicsSystem>()) physics->removeCollider(*this);
}

}  // namespace velmoro::engine
