// The raycast vehicle: wheel rays, free spin in the air, and the brake hold.
#include "engine/physics/vehicle.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_records.h"

namespace velmoro::engine::detail {
namespace {

// Bullet's brake caps the friction impulse a wheel may use to stop rolling. A real brake
// torque locks a light wheel long before it reaches the tyre's grip, so the cap is this many
// times the torque's force at the rim; the tyre's grip still bounds it. With it, 500 N m on each
// wheel stops a 1,200 kg car from 10 m/s in about 3.5 m.
constexpr float kBrakeLockGain = 3.0f;

// Below this speed along the ground (m/s), a car whose every wheel is braked and none driven is
// held where it is: Bullet brakes by impulses after each step's motion, so gravity alone would
// let a braked car creep down a slope. A push faster than this lets it go.
constexpr float kHoldSpeed = 0.3f;

// A wheel's drag is its damping rate times its spin, within these spins (rad/s). Left alone, a
// wheel drags as at kRestSpin at least (about 1 m/s on a car's wheel), so that a car left to
// roll comes to rest instead of creeping ever slower; driven, it drags as at kRollingSpin at
// most (about 2.5 m/s): an open throttle carries the engine's own drag, leaving the tyre's,
// which stops growing beyond a walking pace. So part of a throttle holds a steady crawl, and a
// full one still pulls the car up to its speed.
constexpr float kRestSpin = 3.0f;
constexpr float kRollingSpin = 7.5f;

// Bullet caps the suspension's force; ours is bounded by the spring alone.
constexpr float kUnboundedSuspensionForce = 1e9f;

// Bullet only copies its initial values from a tuning; every wheel's own are set after.
const btRaycastVehicle::btVehicleTuning kTuning;

}  // namespace

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to,
                              btVehicleRaycasterResult& result) {
    const int wheel = nextWheel_++;
    ClosestHit hit(from, to, &chassis_);
    world_.rayTest(from, to, hit);
    Ref<Collider> collider;
    if (hit.hasHit()) {
        collider = colliderOf(*hit.m_collisionObject, hit.childIndex, hit.m_hitPointWorld);
    }
    if (wheel >= 0 && wheel < static_cast<int>(hits_.size())) hits_[wheel] = collider;
    if (!hit.hasHit()) return nullptr;
    result.m_hitPointInWorld = hit.m_hitPointWorld;
    result.m_hitNormalInWorld = hit.m_hitNormalWorld;
    if (result.m_hitNormalInWorld.length2() > 0) result.m_hitNormalInWorld.normalize();
    result.m_distFraction = hit.m_closestHitFraction;
    return const_cast<btCollisionObject*>(hit.m_collisionObject);
}

void WheelRaycaster::beginUpdate(int wheelCount) {
    nextWheel_ = 0;
    hits_.resize(static_cast<std::size_t>(wheelCount));
}

Collider* WheelRaycaster::hitCollider(int wheel) const {
    if (wheel < 0 || wheel >= static_cast<int>(hits_.size())) return nullptr;
    return hits_[static_cast<std::size_t>(wheel)].get();
}

Vehicle::Vehicle(btRigidBody& chassis, btCollisionWorld& world)
    : btRaycastVehicle(kTuning, &chassis, &raycaster_), raycaster_(world, chassis) {
    // x right, y up, z forward: the engine's axes.
    setCoordinateSystem(0, 1, 2);
}

void Vehicle::mountWheel(const WheelMount& mount) {
    // Down the car's y axis, rolling about its x axis: an axle of -x makes the wheel's
    // forward +z, the car's forward (its pose in the chassis counts on these axes).
    btWheelInfo& wheel =
        addWheel(mount.connection, btVector3(0, -1, 0), btVector3(-1, 0, 0), mount.restLength,
                 mount.radius, kTuning, mount.connection.z() > 0);
    wheel.m_suspensionStiffness = mount.stiffness;
    wheel.m_wheelsDampingCompression = mount.damping;
    wheel.m_wheelsDampingRelaxation = mount.damping;
    wheel.m_frictionSlip = mount.frictionSlip;
    wheel.m_maxSuspensionForce = kUnboundedSuspensionForce;
    // Bullet clamps the travel symmetrically about the rest length: this lets the wheel go
    // all the way up to the top of the suspension.
    wheel.m_maxSuspensionTravelCm = mount.restLength * 100.0f;
}

void Vehicle::resetWheels() {
    resetSuspension();
    // Bullet leaves these unset until a wheel's first ray.
    for (int i = 0; i < getNumWheels(); ++i) {
        btWheelInfo& wheel = m_wheelInfo[i];
        wheel.m_raycastInfo.m_isInContact = false;
        wheel.m_raycastInfo.m_groundObject = nullptr;
        wheel.m_raycastInfo.m_contactPointWS.setZero();
        wheel.m_wheelsSuspensionForce = 0;
        wheel.m_skidInfo = 1;
        updateWheelTransform(i, false);
    }
}

WheelPose Vehicle::wheelPoseInChassis(int index) const {
    const btWheelInfo& wheel = m_wheelInfo[index];
    // Mounted down -y and rolling about -x, a wheel's own axes (right, up, forward) are the
    // chassis's at rest, so its turn is the steering about +y after the spin about the axle,
    // which turns it about +x by its roll angle: (0, sin s, 0, cos s) (sin r, 0, 0, cos r) for
    // the half angles s and r.
    const btScalar halfSteer = wheel.m_steering * btScalar(0.5);
    const btScalar halfRoll = wheel.m_rotation * btScalar(0.5);
    const btScalar sinSteer = std::sin(halfSteer);
    const btScalar cosSteer = std::cos(halfSteer);
    const btScalar sinRoll = std::sin(halfRoll);
    const btScalar cosRoll = std::cos(halfRoll);
    return {wheel.m_chassisConnectionPointCS +
                wheel.m_wheelDirectionCS * wheel.m_raycastInfo.m_suspensionLength,
            btQuaternion(cosSteer * sinRoll, sinSteer * cosRoll, -(sinSteer * sinRoll),
                         cosSteer * cosRoll)};
}

void Vehicle::drive(const std::vector<WheelDrive>& drives, float dt) {
    drives_ = drives;
    for (int i = 0; i < getNumWheels() && i < static_cast<int>(drives.size()); ++i) {
        const WheelDrive& d = drives[static_cast<std::size_t>(i)];
        btWheelInfo& wheel = m_wheelInfo[i];
        // The spin of the last step, positive rolling forward.
        const float spin = dt > 0.0f ? wheel.m_deltaRotation / dt : 0.0f;
        if (d.motorTorque != 0.0f) {
            const float drag = d.dampingRate * std::clamp(spin, -kRollingSpin, kRollingSpin);
            wheel.m_engineForce = (d.motorTorque - drag) / d.radius;
            wheel.m_brake = 0.0f;
            continue;
        }
        // A wheel that is not driven drags like a brake: Bullet's brake never pushes a wheel past
        // standing still, so the drag slows the car to rest and no further.
        const float drag = d.dampingRate * std::max(std::abs(spin), kRestSpin);
        wheel.m_engineForce = 0.0f;
        // The brake is an impulse per step, so it scales with the step's length.
        wheel.m_brake = (std::max(d.brakeTorque, 0.0f) * kBrakeLockGain + drag) / d.radius * dt;
    }
}

void Vehicle::updateVehicle(btScalar step) {
    raycaster_.beginUpdate(getNumWheels());
    btRaycastVehicle::updateVehicle(step);
    spinFreeWheels(step);
    holdWhenBraked();
}

void Vehicle::spinFreeWheels(btScalar step) {
    if (step <= 0) return;
    for (int i = 0; i < getNumWheels() && i < static_cast<int>(drives_.size()); ++i) {
        btWheelInfo& wheel = m_wheelInfo[i];
        if (wheel.m_raycastInfo.m_isInContact) continue;
        const WheelDrive& d = drives_[static_cast<std::size_t>(i)];
        float spin = wheel.m_deltaRotation / step;  // rad/s
        if (d.motorTorque != 0.0f) {
            spin += d.motorTorque / d.spinInertia * step;
        } else if (d.brakeTorque > 0.0f) {
            const float slowed =
                std::max(std::abs(spin) - d.brakeTorque / d.spinInertia * step, 0.0f);
            spin = std::copysign(slowed, spin);
        }
        spin *= std::exp(-d.dampingRate / d.spinInertia * step);
        wheel.m_deltaRotation = spin * step;
    }
}

void Vehicle::holdWhenBraked() {
    bool isBraked = getNumWheels() > 0;
    btVector3 normal(0, 0, 0);
    for (int i = 0; i < getNumWheels(); ++i) {
        const btWheelInfo& wheel = m_wheelInfo[i];
        // Asked to brake, that is: a wheel's drag is not a brake, and a car rolls down a slope.
        const bool isWheelBraked = i < static_cast<int>(drives_.size()) &&
                                   drives_[static_cast<std::size_t>(i)].motorTorque == 0.0f &&
                                   drives_[static_cast<std::size_t>(i)].brakeTorque > 0.0f;
        if (!isWheelBraked) isBraked = false;
        if (wheel.m_raycastInfo.m_isInContact) normal += wheel.m_raycastInfo.m_contactNormalWS;
    }
    if (!isBraked || normal.length2() < 1e-6f) {
        heldAt_.reset();
        return;
    }
    normal.normalize();
    btRigidBody& body = *getRigidBody();
    const btVector3 velocity = body.getLinearVelocity();
    const btVector3 along = velocity - normal * velocity.dot(normal);
    if (along.length() >= kHoldSpeed) {
        heldAt_.reset();
        return;
    }
    btTransform pose = body.getWorldTransform();
    if (!heldAt_) heldAt_ = pose.getOrigin();
    // Only motion along the ground is held: the suspension still works, and a lift still lifts.
    btVector3 drift = pose.getOrigin() - *heldAt_;
    drift -= normal * drift.dot(normal);
    pose.setOrigin(pose.getOrigin() - drift);
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    body.setLinearVelocity(velocity - along);
    body.setAngularVelocity(btVector3(0, 0, 0));
}

}  // namespace velmoro::engine::detail
