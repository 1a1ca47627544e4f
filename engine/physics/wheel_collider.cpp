// Wheel colliders: their settings, and what their vehicle reports of them.
#include "engine/physics/wheel_collider.h"

#include <numbers>

#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_records.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/vehicle.h"

namespace velmoro::engine {
namespace {

// Gatekeeper for the methods below that read wheel state: a non-null result proves that body_ is
// set, its vehicle is built and index_ names one of its wheels, so callers may then use
// body_->vehicle unchecked. An index_ of -1 fails here, and each caller has its own answer for
// null.
const btWheelInfo* wheelInfo(const detail::BodyRecord* body, int index) {
    if (body == nullptr || !body->vehicle || index < 0 || index >= body->vehicle->getNumWheels()) {
        return nullptr;
    }
    return &body->vehicle->getWheelInfo(index);
}

}  // namespace

// The texts are separate from the C++ names, so renaming a member leaves its field name as it was.
// The private members are runtime state and stay out.
void WheelCollider::describe(ClassBuilder<WheelCollider>& c) {
    c.field("radius", &WheelCollider::radius)
        .field("mass", &WheelCollider::mass)
        .field("suspensionDistance", &WheelCollider::suspensionDistance)
        .field("spring", &WheelCollider::spring)
        .field("damper", &WheelCollider::damper)
        .field("targetPosition", &WheelCollider::targetPosition)
        .field("forwardFriction", &WheelCollider::forwardFriction)
        .field("sidewaysFriction", &WheelCollider::sidewaysFriction)
        .field("dampingRate", &WheelCollider::dampingRate)
        .field("motorTorque", &WheelCollider::motorTorque)
        .field("brakeTorque", &WheelCollider::brakeTorque)
        .field("steerAngle", &WheelCollider::steerAngle);
}

bool WheelCollider::isGrounded() const {
    const btWheelInfo* wheel = wheelInfo(body_, index_);
    return wheel != nullptr && wheel->m_raycastInfo.m_isInContact;
}

// On false, `hit` keeps whatever the caller had in it.
bool WheelCollider::getGroundHit(WheelHit& hit) const {
    const btWheelInfo* wheel = wheelInfo(body_, index_);
    if (wheel == nullptr || !wheel->m_raycastInfo.m_isInContact) return false;
    hit.point = toEngine(wheel->m_raycastInfo.m_contactPointWS);
    hit.normal = toEngine(wheel->m_raycastInfo.m_contactNormalWS);
    hit.collider = body_->vehicle->groundCollider(index_);
    hit.force = wheel->m_wheelsSuspensionForce;
    return true;
}

void WheelCollider::getWorldPose(Vec3& position, Quat& rotation) const {
    if (wheelInfo(body_, index_) == nullptr) {
        position = transform().position();
        rotation = transform().rotation();
        return;
    }
    // From the chassis as it is now, so that the pose matches the car's transform. Bullet's
    // update also clears the wheel's ground contact, which only the next step should change.
    btWheelInfo& wheel = body_->vehicle->getWheelInfo(index_);
    // A copy, not a reference: the update below writes into this same struct, and a reference
    // would have nothing left to restore.
    const btWheelInfo::RaycastInfo contact = wheel.m_raycastInfo;
    // false takes the chassis's own transform rather than the interpolated one from its motion
    // state.
    body_->vehicle->updateWheelTransform(index_, false);
    // Must follow the update. The wheel's world transform lies outside m_raycastInfo, so the new
    // pose survives the restore.
    wheel.m_raycastInfo = contact;
    const btTransform& pose = body_->vehicle->getWheelTransformWS(index_);
    position = toEngine(pose.getOrigin());
    rotation = glm::normalize(toEngine(pose.getRotation()));
}

bool WheelCollider::getBodyPose(Vec3& position, Quat& rotation) const {
    if (wheelInfo(body_, index_) == nullptr) return false;
    const detail::WheelPose pose = body_->vehicle->wheelPoseInChassis(index_);
    // Bullet's chassis frame has its origin at the centre of mass, so the offset leads back to the
    // object's origin: a wheel at y = -0.3 under a centre of mass at y = 0.5 comes out at y = 0.2.
    position = toEngine(pose.position) + body_->centerOfMass();
    rotation = glm::normalize(toEngine(pose.rotation));
    return true;
}

float WheelCollider::rpm() const {
    const btWheelInfo* wheel = wheelInfo(body_, index_);
    if (wheel == nullptr) return 0.0f;
    // m_deltaRotation is the angle turned in one step, so this holds only while the vehicle is
    // stepped by kFixedDeltaTime. With a step of 0.02 s, 0.2 rad gives 10 rad/s, or about 95.5
    // rpm.
    const float radiansPerSecond = wheel->m_deltaRotation / Time::kFixedDeltaTime;
    return radiansPerSecond * 60.0f / (2.0f * std::numbers::pi_v<float>);
}

// Needs only body_, so it can answer before the wheel has a place in a vehicle.
Rigidbody* WheelCollider::attachedRigidbody() const {
    return body_ != nullptr ? body_->rigidbody : nullptr;
}

void WheelCollider::onEnable() {
    if (PhysicsSystem* physics = detail::physicsOf(*this)) physics->addWheel(*this);
}

// Does nothing in a world without a physics subsystem.
void WheelCollider::onDisable() {
    if (PhysicsSystem* physics = world().subsystem<PhysicsSystem>()) physics->removeWheel(*this);
}

}  // namespace velmoro::engine
