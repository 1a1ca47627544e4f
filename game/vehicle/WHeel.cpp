// A wheel's collider inputs and its visible wheel and caliper.
#include "game/vehicle/WHeel.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"

namespace velmoro {
namespace {

// The caliper follows this share of the steer angle.
constexpr float kCaliperSteerShare = 0.8f;

// Puts object at a pose given in body's frame (body itself unscaled), through its parents'
// local poses, as long as nothing between them is scaled: false (and nothing moved) when that
// cannot be done.
bool placeInBody(engine::Transform& object, const engine::Transform& body,
                 const engine::Vec3& position, const engine::Quat& rotation) {
    engine::Vec3 parentPosition(0.0f);
    engine::Quat parentRotation = engine::kQuatIdentity;
    const engine::Transform* link = object.parent();
    for (; link != nullptr && link != &body; link = link->parent()) {
        if (link->localScale() != engine::Vec3(1.0f)) return false;
        parentPosition = link->localRotation() * parentPosition + link->localPosition();
        parentRotation = link->localRotation() * parentRotation;
    }
    if (link == nullptr) return false;
    const engine::Quat toParent = glm::inverse(parentRotation);
    object.setLocalPositionAndRotation(toParent * (position - parentPosition), toParent * rotation);
    return true;
}

}  // namespace

void WHeel::describe(engine::ClassBuilder<WHeel>& c) {
    c.field("wC", &WHeel::wC).field("wMesh", &WHeel::wMesh).field("balata", &WHeel::balata);
    c.method("_SetTorque", &WHeel::_SetTorque)
        .method("_SetBrake", &WHeel::_SetBrake)
        .method("_SteerAngle", &WHeel::_SteerAngle);
}

void WHeel::_SetTorque(float Torque) {
    if (engine::WheelCollider* wheel = wC.get()) {
        wheel->motorTorque = Torque;
        wheel->brakeTorque = 0.0f;
    }
}

void WHeel::_SetBrake(float Torque) {
    if (engine::WheelCollider* wheel = wC.get()) {
        wheel->motorTorque = 0.0f;
        wheel->brakeTorque = Torque;
    }
}

void WHeel::_SteerAngle(float steerAngle) {
    if (engine::WheelCollider* wheel = wC.get()) wheel->steerAngle = steerAngle;
}

void WHeel::update() {
    const engine::WheelCollider* wheel = wC.get();
    if (wheel == nullptr) return;
    // Contact changes only in physics steps, and reading the pose forgets it until the next
    // one: the query is made once per step, before the pose is read.
    const double stepTime = world().time().fixedTime();
    if (stepTime != lastQueryStep_) {
        lastQueryStep_ = stepTime;
        onBang = !wheel->getGroundHit(WHit);
    }
    engine::Transform* mesh = wMesh ? &wMesh->transform() : nullptr;
    // The wheel's pose in the car's frame gives its world pose and places the visible wheel
    // through local poses, with one trip through the physics wheel.
    const engine::Rigidbody* body = wheel->attachedRigidbody();
    engine::Vec3 position;
    engine::Quat rotation;
    const bool isInBody = body != nullptr &&
                          body->transform().lossyScale() == engine::Vec3(1.0f) &&
                          wheel->getBodyPose(position, rotation);
    if (isInBody) {
        const engine::Transform& car = body->transform();
        pos = car.position() + car.rotation() * position;
        quat = car.rotation() * rotation;
    } else {
        wheel->getWorldPose(pos, quat);
    }
    const bool isPlaced =
        mesh != nullptr && isInBody && placeInBody(*mesh, body->transform(), position, rotation);
    if (mesh != nullptr && !isPlaced) {
        mesh->setRotation(quat);
        mesh->setPosition(pos);
    }
    if (balata) {
        // The steer angle changes now and then; the caliper's turn is worked out when it does.
        if (!(wheel->steerAngle == caliperSteerAngle_)) {
            caliperSteerAngle_ = wheel->steerAngle;
            caliperTurn_ =
                engine::quatFromEuler({0.0f, kCaliperSteerShare * wheel->steerAngle, 0.0f});
        }
        engine::Transform& caliper = balata->transform();
        // Beside the wheel under one parent, the caliper's local position is the wheel's.
        const bool isBesideWheel = mesh != nullptr && caliper.parent() == mesh->parent();
        if (caliper.parent() == &wheel->transform()) {
            caliper.setLocalPositionAndRotation(isBesideWheel
                                                    ? mesh->localPosition()
                                                    : caliper.parent()->inverseTransformPoint(pos),
                                                caliperTurn_);
        } else {
            if (isBesideWheel) {
                caliper.setLocalPosition(mesh->localPosition());
            } else {
                caliper.setPosition(pos);
            }
            caliper.setRotation(wheel->transform().rotation() * caliperTurn_);
        }
    }
}

}  // namespace velmoro
