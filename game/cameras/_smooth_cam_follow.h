// _smooth_cam_follow: a camera rig that glides to the car and turns toward its heading (or its
// direction of travel), easing off while the car spins fast and letting the picture roll with
// the car. The rig's own object is the pivot; the viewing camera is a child at an offset.
//
// Every physics step it moves its own transform. In the "GamePlay" scene it takes the spawned
// car (`GameManager::_vehicles`) as its target before its first frame, runs only while `en` is
// set, and stands still once the level is failed or completed, so that the end-of-level camera
// moves have the view. In any scene it does nothing without a target.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/physics/rigidbody.h"

namespace velmoro {

class _smooth_cam_follow final : public engine::Component {
  public:
    // --- Scene data (degrees, metres, seconds; rates per second) ---------------------------
    engine::Ref<engine::Transform> m_Target;         // what the rig follows
    engine::Ref<engine::Rigidbody> targetRigidbody;  // the target's body, for its velocity
    float m_MoveSpeed = 3.0f;                        // position follow rate
    float m_TurnSpeed = 1.0f;                        // rotation follow rate
    // Rate at which the up hint turns toward the target's up; 0 or less keeps world up.
    float m_RollSpeed = 0.2f;
    // Head along the target's velocity, above m_TargetVelocityLowerLimit, instead of its nose.
    bool m_FollowVelocity = false;
    bool m_FollowTilt = true;  // false: the heading is flattened to the horizontal
    // Spin rate (°/s) from which the rig stops turning with the target; 0 or less: no spin rule.
    float m_SpinTurnLimit = 90.0f;
    float m_TargetVelocityLowerLimit = 4.0f;  // m/s
    float m_SmoothTurnTime = 0.2f;     // smooth time of the turn amount while velocity-following
    float m_LastFlatAngle = 0.0f;      // the flat heading angle of the previous step
    float m_CurrentTurnAmount = 0.0f;  // share (0..1) of the turn rate in use
    float m_TurnSpeedVelocityChange = 0.0f;   // velocity state of the turn-amount smoothing
    engine::Vec3 m_RollUp = engine::kVec3Up;  // up hint of the rig's rotation, step to step
    bool en = false;                          // run switch in "GamePlay"
    std::string player;                       // kept for the scene data; nothing reads it

    static void describe(engine::ClassBuilder<_smooth_cam_follow>& c);

  protected:
    // In "GamePlay": the spawned car and its rigid body become the target.
    void start() override;
    void fixedUpdate() override;

  private:
    bool isHeld() const;
};

}  // namespace velmoro
