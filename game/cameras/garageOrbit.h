// garageOrbit: the garage's orbit camera. A one-finger drag turns it around its parent (the
// orbit centre) and tilts it, the turn coasts to a stop, in the menu it drifts slowly around
// the car while nobody drags, and its angles are kept under "XAIX" and "YAIX" between visits.
//
// The component sits on the camera and sets the camera's local pose: its parent is expected
// to stand at the orbit centre. Drags turn it only between an isDrag(true) and the next
// isDrag(false), which the scene binds to pressing and releasing the garage's drag area.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"

namespace velmoro {

class garageOrbit final : public engine::Component {
  public:
    // Scene data (degrees, metres) and live state, in this order.
    engine::Vec3 offset{0.0f};  // added to the back-off vector (0, 0, -distance) before rotation
    // Nothing set: nothing moves. Only whether it is set counts; its position is not used.
    engine::Ref<engine::Transform> target;
    float distance = 0.0f;  // how far the camera sits behind the orbit centre
    float xSpeed = 120.0f;  // yaw gain of a drag
    float ySpeed = 120.0f;  // pitch gain of a drag
    float yMinLimit = -20.0f;
    float yMaxLimit = 80.0f;
    float smoothTime = 2.0f;     // decay rate of the coasting turn, per second
    float rotationYAxis = 0.0f;  // live: the yaw, loaded before the first frame
    float rotationXAxis = 0.0f;  // live: the pitch, loaded before the first frame
    float velocityX = 0.0f;      // live: yaw added per frame while coasting
    float velocityY = 0.0f;      // live: pitch taken away per frame while coasting
    float tDistance = 0.0f;      // live: carried under "DISTANCE" from the load to the save
    bool saveEn = true;          // whether the angles are loaded from and saved to the store
    // Live, set by isDrag: whether finger drags turn the camera (and whether the pinch meters
    // beside it measure).
    bool orbitEn = false;
    engine::Vec3 defaultAngle{0.0f};  // start pitch (x) and yaw (y) when nothing is stored
    bool isRotate = true;             // live: no drag turned the camera this frame

    // The drag area's handler: true on press, false on release.
    void isDrag(bool value);

    // angle below -360 gets 360 added, then above 360 gets 360 taken away, then it is clamped
    // to [min, max].
    static float ClampAngle(float angle, float min, float max);

    static void describe(engine::ClassBuilder<garageOrbit>& c);

  protected:
    // Target frame rate 60; the start angles from the store (when saveEn) or defaultAngle.
    void start() override;
    // The orbit step; in a gameplay scene nothing moves once the level is completed or failed.
    void update() override;
    // Saves "XAIX", "YAIX" and "DISTANCE" (when saveEn), once the angles have been loaded.
    void onDisable() override;

  private:
    bool isLevelOver() const;

    // Until the angles are loaded a disable has nothing of its own to save: writing then would
    // put zeros over the stored angles.
    bool hasLoadedAngles_ = false;
};

}  // namespace velmoro
