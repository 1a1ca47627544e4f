// A wheel's collider inputs and its visible wheel and caliper.
#include "game/vehicle/WHeel.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace velmoro {
namespace {

// The caliper follows this share of the steer angle.
constexpr float kCaliperSteerShare = 0.8f;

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
    wheel->getWorldPose(pos, quat);
    engine::Transform* mesh = wMesh ? &wMesh->transform() : nullptr;
    if (mesh != nullptr) {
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
        if (mesh != nullptr && caliper.parent() == mesh->parent()) {
            caliper.setLocalPosition(mesh->localPosition());
        } else {
            caliper.setPosition(pos);
        }
        caliper.setRotation(wheel->transform().rotation() * caliperTurn_);
    }
}

}  // namespace velmoro
