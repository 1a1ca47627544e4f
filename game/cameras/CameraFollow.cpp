// The chase camera's registration and its step behind the target.
#include "game/cameras/CameraFollow.h"

#include <bit>
#include <cmath>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/math/smoothing.h"
#include "engine/physics/physics_system.h"
#include "engine/render/camera.h"
#include "game/level/GameManager.h"

namespace velmoro {
namespace {

constexpr float kClearance = 0.8f;  // m kept free under the camera
// How far (m) a box found clear reaches beyond the ray across (and half that up and down): the
// camera's place moves a few centimetres a step, so one box serves many steps.
constexpr float kClearBoxMargin = 1.5f;
// Plain rays cast after a box was not clear, before another box is tried.
constexpr int kRaysBeforeBox = 8;
constexpr float kDegreesPerRadian = 57.29578f;

}  // namespace

void CameraFollow::describe(engine::ClassBuilder<CameraFollow>& c) {
    c.field("distance", &CameraFollow::distance);
    c.field("height", &CameraFollow::height);
    c.field("targetUpOffset", &CameraFollow::targetUpOffset);
    c.field("smoothing", &CameraFollow::smoothing);
    c.field("target", &CameraFollow::target);
    c.field("targetForwardOffset", &CameraFollow::targetForwardOffset);
    c.field("angleFollowStrength", &CameraFollow::angleFollowStrength);
}

float CameraFollow::AngleSigned(const engine::Vec3& v1, const engine::Vec3& v2,
                                const engine::Vec3& n) {
    return std::atan2(glm::dot(n, glm::cross(v1, v2)), glm::dot(v1, v2)) * kDegreesPerRadian;
}

void CameraFollow::onEnable() {
    if (world().activeSceneName() == "MainMenu") {
        world().destroy(object());
        return;
    }
    firstFrame = true;
    transform().detach();
    registerAsLevelCamera();
}

void CameraFollow::start() {
    // The level manager may come after the camera in the scene: it exists by now.
    const GameManager* manager = GameManager::_instance.get();
    if (manager != nullptr && !manager->_camera) registerAsLevelCamera();
}

void CameraFollow::registerAsLevelCamera() {
    // The mounts the level camera switches between follow too, but are not what the other
    // components move at the end of a level.
    if (getComponent<engine::Camera>() == nullptr) return;
    if (GameManager* manager = GameManager::_instance.get()) manager->_camera = &transform();
}

void CameraFollow::fixedUpdate() {
    const engine::Transform* followed = target.get();
    if (followed == nullptr) return;
    refreshShape(*followed);
    // A mount followed reads as it would after its own clearance.
    if (CameraFollow* mount = followedMount_.get()) mount->settleClearance();
    engine::Transform& self = transform();
    const engine::Vec3 forward = followed->forward();
    const engine::Vec3 followedPosition = followed->position();

    if (firstFrame) {
        targetForward = forward;
        firstFrame = false;
    } else {
        targetForward = engine::damped_approach(targetForward, forward, targetForwardVelocity,
                                                smoothing, world().time().deltaTime());
    }
    // Only a camera that yaws into the turn needs the lag (the mounts do not).
    angle = angleFollowStrength != 0.0f
                ? AngleSigned(forward, followedPosition - self.position(), engine::kVec3Up)
                : 0.0f;

    // targetForward is left unnormalised: while the heading swings it is shorter than 1 and
    // the camera comes closer, which softens the swing.
    const engine::Vec3 wanted =
        followedPosition - targetForward * distance + engine::Vec3(0.0f, height, 0.0f);
    lookPoint_ =
        followedPosition + engine::Vec3(0.0f, targetUpOffset, 0.0f) + forward * targetForwardOffset;
    if (!hasCamera_) {
        unclearedPlace_ = wanted;
        isClearancePending_ = true;
        place(wanted);
        return;
    }
    place(cleared(wanted));
}

void CameraFollow::refreshShape(const engine::Transform& followed) {
    const std::uint64_t version = world().hierarchyVersion();
    if (version == shapeVersion_ && &followed == shapeFollowed_) return;
    shapeVersion_ = version;
    shapeFollowed_ = &followed;
    followedMount_ = followed.object().getComponent<CameraFollow>();
    hasCamera_ = getComponent<engine::Camera>() != nullptr;
}

void CameraFollow::settleClearance() {
    if (!isClearancePending_) return;
    isClearancePending_ = false;
    place(cleared(unclearedPlace_));
}

void CameraFollow::place(const engine::Vec3& at) {
    engine::Transform& self = transform();
    // Turned as looking at the point from there (lookAt) and then yawing would, moved and
    // turned in one setting.
    const engine::Vec3 direction = lookPoint_ - at;
    const engine::Quat facing =
        glm::length(direction) < 1e-6f
            ? self.rotation()
            : glm::normalize(engine::lookRotation(direction, engine::kVec3Up));
    // A mount's yaw is none at every step: its turn is worked out again only when it changes.
    const float yawDegrees = -(angle * angleFollowStrength);
    if (std::bit_cast<std::uint32_t>(yawDegrees) != yawDegreesBits_) {
        yawDegreesBits_ = std::bit_cast<std::uint32_t>(yawDegrees);
        yaw_ = engine::quatAngleAxis(yawDegrees, engine::kVec3Up);
    }
    self.setPositionAndRotation(at, yaw_ * facing);
}

engine::Vec3 CameraFollow::cleared(const engine::Vec3& wanted) {
    auto* physics = world().subsystem<engine::PhysicsSystem>();
    if (physics == nullptr) return wanted;
    if (!hasRay_ || wanted != rayOrigin_ || physics->changeCount() != rayChangeCount_) {
        if (isInClearBox(*physics, wanted)) {
            rayHit_ = std::nullopt;
        } else {
            const auto hit = physics->raycast(wanted, engine::kVec3Down, kClearance);
            rayHit_ = hit ? std::optional<engine::Vec3>(hit->point) : std::nullopt;
        }
        rayOrigin_ = wanted;
        rayChangeCount_ = physics->changeCount();
        hasRay_ = true;
    }
    return rayHit_ ? *rayHit_ + engine::Vec3(0.0f, kClearance, 0.0f) : wanted;
}

bool CameraFollow::isInClearBox(engine::PhysicsSystem& physics, const engine::Vec3& from) {
    // The ray's own extent: a box that holds it and nothing solid means no hit.
    const engine::Vec3 rayLow = from - engine::Vec3(0.0f, kClearance, 0.0f);
    const auto holdsRay = [&] {
        return glm::all(glm::lessThanEqual(clearBoxLow_, rayLow)) &&
               glm::all(glm::lessThanEqual(from, clearBoxHigh_));
    };
    if (hasClearBox_ && holdsRay() && physics.layoutChangeCount() == clearBoxLayout_) {
        // The statics are where they were when the box was found clear; the bodies move.
        return physics.isBoxClearOfBodies(clearBoxLow_, clearBoxHigh_);
    }
    hasClearBox_ = false;
    // Near something solid a box is looked for again only after a few plain rays.
    if (raysBeforeBox_ > 0) {
        --raysBeforeBox_;
        return false;
    }
    const engine::Vec3 margin(kClearBoxMargin, kClearBoxMargin / 2.0f, kClearBoxMargin);
    const engine::Vec3 low = rayLow - margin;
    const engine::Vec3 high = from + margin;
    if (!physics.isBoxClear(low, high)) {
        raysBeforeBox_ = kRaysBeforeBox;
        return false;
    }
    hasClearBox_ = true;
    clearBoxLow_ = low;
    clearBoxHigh_ = high;
    clearBoxLayout_ = physics.layoutChangeCount();
    return true;
}

}  // namespace velmoro
