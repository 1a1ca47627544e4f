// Rigid bodies: their settings, and reading and steering their Bullet body.
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_records.h"
#include "engine/physics/physics_system.h"

namespace velmoro::engine {
namespace {

// Settings are kept in fields first and then passed on, so they hold with or without a Bullet
// body. Mass, drag, gravity, frozen axes and the kinematic switch go through motionChanged to the
// physics system; velocities go straight to the Bullet body, and moves wait in the record.
// Enabling and disabling add the body to the physics and remove it. Vectors with a NaN or infinite
// component are ignored.
bool isFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

void Rigidbody::describe(ClassBuilder<Rigidbody>& c) {
    c.field("mass", &Rigidbody::mass_)
        .field("drag", &Rigidbody::drag_)
        .field("angularDrag", &Rigidbody::angularDrag_)
        .field("useGravity", &Rigidbody::useGravity_)
        .field("isKinematic", &Rigidbody::isKinematic_)
        .field("freezeRotationX", &Rigidbody::isFrozenX_)
        .field("freezeRotationY", &Rigidbody::isFrozenY_)
        .field("freezeRotationZ", &Rigidbody::isFrozenZ_)
        .field("centerOfMass", &Rigidbody::centerOfMass_);
}

void Rigidbody::setMass(float kilograms) {
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused along with 0 and negative values; the second test refuses infinity.
    if (!(kilograms > 0.0f) || !std::isfinite(kilograms)) {
        world().log().warning(fmt::format("Rigidbody on '{}': mass must be more than 0 kg, not {}",
                                          object().path(), kilograms));
        return;
    }
    mass_ = kilograms;
    motionChanged();
}

void Rigidbody::setDrag(float perSecond) {
    if (!(perSecond >= 0.0f)) return;
    drag_ = perSecond;
    motionChanged();
}

void Rigidbody::setAngularDrag(float perSecond) {
    if (!(perSecond >= 0.0f)) return;
    angularDrag_ = perSecond;
    motionChanged();
}

void Rigidbody::setUseGravity(bool useGravity) {
    useGravity_ = useGravity;
    motionChanged();
}

void Rigidbody::setIsKinematic(bool isKinematic) {
    // Setting the present value again does not reach the physics, so a repeated call cannot
    // disturb a moving body.
    if (isKinematic_ == isKinematic) return;
    isKinematic_ = isKinematic;
    motionChanged();
}

bool Rigidbody::isRotationFrozen(int axis) const {
    switch (axis) {
        case 0:
            return isFrozenX_;
        case 1:
            return isFrozenY_;
        case 2:
            return isFrozenZ_;
        default:
            return false;
    }
}

void Rigidbody::setFreezeRotation(bool x, bool y, bool z) {
    isFrozenX_ = x;
    isFrozenY_ = y;
    isFrozenZ_ = z;
    motionChanged();
}

void Rigidbody::setCenterOfMass(const Vec3& local) {
    if (!isFinite(local)) return;
    centerOfMass_ = local;
    // Goes to reshapeBody, not motionChanged, because the colliders and wheels are placed relative
    // to this point.
    if (auto* physics = world().subsystem<PhysicsSystem>()) physics->reshapeBody(*this);
}

Vec3 Rigidbody::velocity() const {
    // A record can exist before its Bullet body is built, so both are tested; until then the
    // stored velocity is the answer.
    if (record_ != nullptr && record_->body) return toEngine(record_->body->getLinearVelocity());
    return velocity_;
}

void Rigidbody::setVelocity(const Vec3& metresPerSecond) {
    if (!isFinite(metresPerSecond)) return;
    velocity_ = metresPerSecond;
    if (record_ != nullptr && record_->body) {
        record_->body->setLinearVelocity(toBullet(metresPerSecond));
        // Bullet does not move a sleeping body, so without this a new velocity would have no
        // effect on a resting one.
        record_->body->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    if (record_ != nullptr && record_->body) return toEngine(record_->body->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vec3& radiansPerSecond) {
    if (!isFinite(radiansPerSecond)) return;
    angularVelocity_ = radiansPerSecond;
    if (record_ != nullptr && record_->body) {
        record_->body->setAngularVelocity(toBullet(radiansPerSecond));
        record_->body->activate(true);
    }
}

void Rigidbody::movePosition(const Vec3& position) {
    if (!isFinite(position)) return;
    if (record_ == nullptr) {
        transform().setPosition(position);
        return;
    }
    // Held until a physics step takes it; a second call before then replaces the first.
    record_->pendingPosition = position;
}

void Rigidbody::moveRotation(const Quat& rotation) {
    const float length = glm::length(rotation);
    // A quaternion of almost no length has no direction to normalize, so it is refused; one of
    // length 2 passes and is scaled to unit length below.
    if (!std::isfinite(length) || length < 1e-6f) return;
    if (record_ == nullptr) {
        transform().setRotation(rotation);
        return;
    }
    record_->pendingRotation = glm::normalize(rotation);
}

void Rigidbody::motionChanged() {
    if (auto* physics = world().subsystem<PhysicsSystem>()) physics->updateBody(*this);
}

// False while there is no Bullet body, whatever the settings.
bool Rigidbody::isSleeping() const {
    return record_ != nullptr && record_->body &&
           record_->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::onEnable() {
    if (PhysicsSystem* physics = detail::physicsOf(*this)) physics->addBody(*this);
}

void Rigidbody::onDisable() {
    // Looked up again because the world may have no physics system, and then there is nothing to
    // remove.
    if (PhysicsSystem* physics = world().subsystem<PhysicsSystem>()) physics->removeBody(*this);
}

}  // namespace velmoro::engine
