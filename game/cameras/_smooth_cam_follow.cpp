// The smooth follow rig's step: the turn amount, the glide, the flattening and the roll.
#include "game/cameras/_smooth_cam_follow.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/math/smoothing.h"
#include "game/level/GameManager.h"

namespace velmoro {
namespace {

// Moves and turns a camera rig after its target, one physics step at a time. start picks the
// target in "GamePlay"; fixedUpdate asks isHeld first, then works out a heading, an up direction
// and a turn amount, glides the position and blends the rotation at a rate scaled by that amount.
// The turn amount, its smoothing velocity, the last flat angle and the up hint carry over, so each
// step builds on the one before.
constexpr float kDegreesPerRadian = 57.29578f;
// Below 75 % of the spin limit the rig turns fully with the car.
constexpr float kSpinFullTurnShare = 0.75f;
constexpr float kFallingTurnSmoothTime = 0.1f;  // s, when the car starts spinning
constexpr float kRisingTurnSmoothTime = 1.0f;   // s, when it calms down again

}  // namespace

void _smooth_cam_follow::describe(engine::ClassBuilder<_smooth_cam_follow>& c) {
    c.field("m_Target", &_smooth_cam_follow::m_Target);
    c.field("targetRigidbody", &_smooth_cam_follow::targetRigidbody);
    c.field("m_MoveSpeed", &_smooth_cam_follow::m_MoveSpeed);
    c.field("m_TurnSpeed", &_smooth_cam_follow::m_TurnSpeed);
    c.field("m_RollSpeed", &_smooth_cam_follow::m_RollSpeed);
    c.field("m_FollowVelocity", &_smooth_cam_follow::m_FollowVelocity);
    c.field("m_FollowTilt", &_smooth_cam_follow::m_FollowTilt);
    c.field("m_SpinTurnLimit", &_smooth_cam_follow::m_SpinTurnLimit);
    c.field("m_TargetVelocityLowerLimit", &_smooth_cam_follow::m_TargetVelocityLowerLimit);
    c.field("m_SmoothTurnTime", &_smooth_cam_follow::m_SmoothTurnTime);
    c.field("m_LastFlatAngle", &_smooth_cam_follow::m_LastFlatAngle);
    c.field("m_CurrentTurnAmount", &_smooth_cam_follow::m_CurrentTurnAmount);
    c.field("m_TurnSpeedVelocityChange", &_smooth_cam_follow::m_TurnSpeedVelocityChange);
    c.field("m_RollUp", &_smooth_cam_follow::m_RollUp);
    c.field("en", &_smooth_cam_follow::en);
    c.field("player", &_smooth_cam_follow::player);
}

void _smooth_cam_follow::start() {
    // Elsewhere the target and body from the scene data stay as they are.
    if (world().activeSceneName() != "GamePlay") return;
    const GameManager* manager = GameManager::_instance.get();
    engine::SceneObject* car = manager != nullptr ? manager->_vehicles.get() : nullptr;
    if (car == nullptr) {
        // With the target cleared, isHeld keeps the rig still instead of letting it follow a
        // target left over from the scene data.
        m_Target = nullptr;
        targetRigidbody = nullptr;
        return;
    }
    m_Target = &car->transform();
    targetRigidbody = car->getComponent<engine::Rigidbody>();
}

bool _smooth_cam_follow::isHeld() const {
    if (world().activeSceneName() == "GamePlay") {
        if (!en) return true;
        const GameManager* manager = GameManager::_instance.get();
        if (manager != nullptr && (manager->isFailed || manager->isCompleted)) return true;
    }
    // This check applies in every scene, and fixedUpdate relies on it before it dereferences
    // m_Target.
    return !m_Target;
}

void _smooth_cam_follow::fixedUpdate() {
    if (isHeld()) return;
    const engine::Transform& target = *m_Target;
    engine::Transform& rig = transform();
    const float dt = world().time().deltaTime();

    engine::Vec3 heading = target.forward();
    engine::Vec3 targetUp = target.up();

    if (m_FollowVelocity) {
        // A car without a body counts as standing still.
        const engine::Rigidbody* body = targetRigidbody.get();
        const engine::Vec3 velocity = body != nullptr ? body->velocity() : engine::kVec3Zero;
        // At or below the limit the heading stays the target's nose. With a limit of 0 or more, a
        // zero velocity is never normalized.
        if (glm::length(velocity) > m_TargetVelocityLowerLimit) heading = glm::normalize(velocity);
        targetUp = engine::kVec3Up;
        m_CurrentTurnAmount = engine::damped_approach(
            m_CurrentTurnAmount, 1.0f, m_TurnSpeedVelocityChange, m_SmoothTurnTime, dt);
    } else {
        const float flatAngle = std::atan2(heading.x, heading.z) * kDegreesPerRadian;
        if (m_SpinTurnLimit > 0.0f) {
            // atan2 jumps between 180 and -180, so the change goes through deltaAngle; a plain
            // subtraction would read a turn from 179 to -179 as 358 degrees.
            const float spin = std::fabs(engine::deltaAngle(m_LastFlatAngle, flatAngle)) / dt;
            // The ends are passed high to low, so more spin gives less turning. With a limit of
            // 90, a spin of 67.5 gives 1, 78.75 gives 0.5 and 90 gives 0.
            const float desired =
                engine::inverseLerp(m_SpinTurnLimit, m_SpinTurnLimit * kSpinFullTurnShare, spin);
            const float smoothTime =
                m_CurrentTurnAmount > desired ? kFallingTurnSmoothTime : kRisingTurnSmoothTime;
            m_CurrentTurnAmount = engine::damped_approach(
                m_CurrentTurnAmount, desired, m_TurnSpeedVelocityChange, smoothTime, dt);
        } else {
            m_CurrentTurnAmount = 1.0f;
        }
        // Stored even with the spin rule off, so that a limit set later compares against the step
        // just before it.
        m_LastFlatAngle = flatAngle;
    }

    // At the default speed and a step of 0.02 s the rig covers 6 % of the remaining gap; the clamp
    // keeps a long step from overshooting.
    rig.setPosition(glm::mix(rig.position(), target.position(), engine::clamp01(dt * m_MoveSpeed)));

    if (!m_FollowTilt) {
        heading.y = 0.0f;
        // A car pointing straight up leaves only rounding noise of its nose on the flat, which
        // would give any heading at all: keep the rig's own.
        if (engine::normalizedOrZero(heading) == engine::kVec3Zero) heading = rig.forward();
    }
    // Uses the up hint left by the previous step; the hint moves on only afterwards.
    const engine::Quat wanted = engine::lookRotation(heading, m_RollUp);

    if (m_RollSpeed > 0.0f) {
        m_RollUp = engine::slerp(m_RollUp, targetUp, m_RollSpeed * dt);
    } else {
        m_RollUp = engine::kVec3Up;
    }

    // A turn amount of 0 leaves the rotation as it is while the position still follows.
    rig.setRotation(engine::nlerp(rig.rotation(), wanted, m_TurnSpeed * m_CurrentTurnAmount * dt));
}

}  // namespace velmoro
