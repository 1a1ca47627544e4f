// CameraController: a camera orbiting its target at a distance. One finger dragging turns it
// about the target (yaw) and tilts it (pitch); two fingers pinching bring it closer or farther
// in steps of 0.5. Fingers resting on an on-screen control are left to the control.
//
// Input is read every frame; the camera is placed after every object's frame work, so that it
// sees where the target ended up. Without a target the input still counts and the camera
// stays where it is until a target is given.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"

namespace velmoro {

class CameraController final : public engine::Component {
  public:
    // --- Scene data (degrees, metres) -------------------------------------------------------
    float DistanceMin = 1.0f;               // smallest distance a zoom-in step starts from
    float DistanceMax = 10.0f;              // largest distance a zoom-out step starts from
    float xSpeed = 200.0f;                  // yaw gain
    float ySpeed = 100.0f;                  // pitch gain
    float yMinLimit = -10.0f;               // lowest pitch
    float yMaxLimit = 60.0f;                // highest pitch
    engine::Ref<engine::Transform> target;  // what the camera orbits

    // --- State -------------------------------------------------------------------------------
    // The distance from the target; it starts beyond DistanceMax and is not clamped there.
    float distance = 13.0f;
    engine::Vec2 oldPosition1{0.0f};  // the fingers at the end of the last pinch step (pixels)
    engine::Vec2 oldPosition2{0.0f};
    float x = 0.0f;  // yaw, taken from the camera before its first frame; never wrapped
    float y = 0.0f;  // pitch, likewise; clamped when the camera is placed

    // Whether the new fingers nP1, nP2 are strictly farther apart than the old oP1, oP2.
    static bool isEnlarge(engine::Vec2 oP1, engine::Vec2 oP2, engine::Vec2 nP1, engine::Vec2 nP2);
    // One turn brought back from below -360 or above 360, then clamped to [min, max].
    static float ClampAngle(float angle, float min, float max);

    static void describe(engine::ClassBuilder<CameraController>& c);

  protected:
    void start() override;
    void update() override;
    void lateUpdate() override;
};

}  // namespace velmoro
