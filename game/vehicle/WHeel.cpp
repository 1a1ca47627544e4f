// A wheel's collider inputs and its visible wheel and caliper.
#include "game/vehicle/WHeel.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"

namespace velmoro {
namespace {

// The caliper follows this share of the steer angle.
constexpr float kCaliperSteerShare = 0.8f;

}  // namespace

bool WHeel::MeshMount::isCurrent(const engine::Transform& mesh, const engine::Transform& body,
                                 std::uint64_t hierarchy) const {
    if (hierarchy != hierarchyVersion || &mesh != object || &body != this->body) return false;
    for (const Link& link : links) {
        if (link.transform->localPoseVersion() != link.poseVersion) return false;
    }
    return true;
}

void WHeel::MeshMount::measure(const engine::Transform& mesh, const engine::Transform& body,
                               std::uint64_t hierarchy) {
    hierarchyVersion = hierarchy;
    object = &mesh;
    this->body = &body;
    links.clear();
    isPlaceable = false;
    engine::Vec3 parentPosition(0.0f);
    engine::Quat parentRotation = engine::kQuatIdentity;
    const engine::Transform* link = mesh.parent();
    for (; link != nullptr && link != &body; link = link->parent()) {
        links.push_back({link, link->localPoseVersion()});
        if (link->localScale() != engine::Vec3(1.0f)) return;
        parentPosition = link->localRotation() * parentPosition + link->localPosition();
        parentRotation = link->localRotation() * parentRotation;
    }
    if (link == nullptr) return;
    isPlaceable = true;
    position = parentPosition;
    toParent = glm::inverse(parentRotation);
}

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
    const bool isInBody = body != nullptr && body->transform().lossyScale() == engine::Vec3(1.0f) &&
                          wheel->getBodyPose(position, rotation);
    if (isInBody) {
        const engine::Transform& car = body->transform();
        pos = car.position() + car.rotation() * position;
        quat = car.rotation() * rotation;
    } else {
        wheel->getWorldPose(pos, quat);
    }
    bool isPlaced = false;
    if (mesh != nullptr && isInBody) {
        // The links between the visible wheel and the car stay put: their offset and turn
        // are worked out again only when one of them moved or the hierarchy changed.
        const engine::Transform& car = body->transform();
        const std::uint64_t hierarchy = world().hierarchyVersion();
        if (!meshMount_.isCurrent(*mesh, car, hierarchy)) meshMount_.measure(*mesh, car, hierarchy);
        if (meshMount_.isPlaceable) {
            mesh->setLocalPositionAndRotation(
                meshMount_.toParent * (position - meshMount_.position),
                meshMount_.toParent * rotation);
            isPlaced = true;
        }
    }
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
