// CameraFollow: the chase camera. Every physics step it sits behind and above its target along
// the target's smoothed heading, keeps 0.8 m of clearance over whatever lies just below it,
// looks at a point above (and ahead of) the target, and may yaw into the target's turns.
//
// When enabled outside the "MainMenu" scene it detaches from its parent (keeping its world
// pose) and, when its object carries a Camera, registers its transform as the level camera
// (`GameManager::_camera`); a mount without a Camera only follows. A level manager created
// later in the same scene load finds it registered before the first frame. In "MainMenu" it
// destroys its own object.
//
// The clearance costs at most one ray cast per step, none while neither the place asked about
// nor anything in the physics world moved, and none while the place stays in a box around the
// last rays that no collider reaches into. A mount clears the ground only when a camera that
// follows it reads it, so mounts nobody follows cast no rays.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"

namespace velmoro::engine {
class PhysicsSystem;
}

namespace velmoro {

class CameraFollow final : public engine::Component {
  public:
    // --- Scene data (metres, seconds) --------------------------------------------------------
    float distance = 6.0f;         // behind the target, along the smoothed heading
    float height = 2.5f;           // above the target, world up
    float targetUpOffset = 1.25f;  // height over the target's origin of the point looked at
    float smoothing = 0.2f;        // smooth time of the heading; CamSystem changes it
    engine::Ref<engine::Transform> target;  // nothing to follow: the step does nothing
    float targetForwardOffset = 0.0f;       // the point looked at lies this far ahead of the target
    // Share of the heading lag added as a yaw into the turn (0: none, 1: the whole lag).
    float angleFollowStrength = 0.0f;

    // The signed angle in degrees from v1 to v2 about the axis n:
    // atan2(n . (v1 x v2), v1 . v2). With n up, v1 = +z and v2 = +x it is +90.
    static float AngleSigned(const engine::Vec3& v1, const engine::Vec3& v2, const engine::Vec3& n);

    static void describe(engine::ClassBuilder<CameraFollow>& c);

  protected:
    void onEnable() override;
    void start() override;
    void fixedUpdate() override;

  private:
    void registerAsLevelCamera();
    // Puts the camera at a place and turns it to the look point and the yaw of this step.
    void place(const engine::Vec3& at);
    // The wanted place lifted to clear whatever lies just below it.
    engine::Vec3 cleared(const engine::Vec3& wanted);
    // A mount's place of this step, cleared now that a follower reads it.
    void settleClearance();
    // Whether the clearance ray from a place lies in a box known to hold nothing solid, so that
    // it needs no casting; looks for a new box around it when the last one no longer serves.
    bool isInClearBox(engine::PhysicsSystem& physics, const engine::Vec3& from);
    // Looks again at what the target and this object carry, when the scene's shape changed.
    void refreshShape(const engine::Transform& followed);

    bool firstFrame = true;  // the next step takes the target's heading without smoothing
    // The heading lag of the current step, degrees (0 while nothing yaws by it).
    float angle = 0.0f;
    engine::Vec3 targetForward{0.0f};  // the target's smoothed heading (not normalised)
    engine::Vec3 targetForwardVelocity{0.0f};
    float init_smooth = 0.0f;  // kept under its name; nothing reads it

    engine::Vec3 lookPoint_{0.0f};  // of this step
    // The yaw into the turn last set, as the bits of its angle in degrees, and its rotation.
    std::uint32_t yawDegreesBits_ = 0;  // +0 degrees
    engine::Quat yaw_ = engine::kQuatIdentity;
    engine::Vec3 unclearedPlace_{0.0f};
    bool isClearancePending_ = false;  // a mount placed without its clearance yet
    // The last ray: where it started, what it found, and the physics' change count then.
    engine::Vec3 rayOrigin_{0.0f};
    std::optional<engine::Vec3> rayHit_;
    std::uint64_t rayChangeCount_ = 0;
    bool hasRay_ = false;
    // A box around the last rays that no static collider reached into, and the physics'
    // layout count then; the rays counted down before another box is looked for.
    engine::Vec3 clearBoxLow_{0.0f};
    engine::Vec3 clearBoxHigh_{0.0f};
    std::uint64_t clearBoxLayout_ = 0;
    bool hasClearBox_ = false;
    int raysBeforeBox_ = 0;
    // What the scene's shape was when the target's mount and this object's camera were looked
    // up, and the target then.
    std::uint64_t shapeVersion_ = 0;
    const engine::Transform* shapeFollowed_ = nullptr;
    engine::Ref<CameraFollow> followedMount_;
    bool hasCamera_ = false;
};

}  // namespace velmoro
