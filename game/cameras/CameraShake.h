// CameraShake: shakes an object's local position for a given time, then puts it back. It
// writes that local position every frame, shaking or not, so it belongs on an object whose
// local position nothing else drives (a lens under a camera rig, say).
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"

namespace velmoro {

class CameraShake final : public engine::Component {
  public:
    // --- Scene data --------------------------------------------------------------------------
    engine::Ref<engine::Transform> camTransform;  // what shakes; empty: this object
    float shakeDuration = 0.0f;                   // remaining shake, s
    float shakeAmount = 0.7f;                     // radius of the shake, m
    float decreaseFactor = 1.0f;                  // how fast the shake runs out, s per s

    // A damage event: shakes for `damage` seconds.
    void CarDamage__OnDamage(float damage);

    static void describe(engine::ClassBuilder<CameraShake>& c);

  protected:
    void awake() override;
    // Stops any shake and takes the rest position.
    void onEnable() override;
    void update() override;

  private:
    engine::Vec3 originalPos{0.0f};  // local position of camTransform at rest
};

}  // namespace velmoro
