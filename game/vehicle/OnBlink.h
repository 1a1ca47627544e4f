// OnBlink: the scene's one blinker — makes an object blink between two materials, 0.5 s in
// `BlinkMaterial`, then 0.25 s in `NormalMaterial`, over and over, starting 0.25 s after
// `Blink` (scaled time), for as long as the blinker lives.
//
// The renderer that blinks is the object's MeshRenderer, or that of its child 0. Destroying
// the blinker cancels its pending phases.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/render/material.h"

namespace velmoro {

class OnBlink final : public engine::Component {
  public:
    float delayOn = 0.25f;  // s before each blink phase
    float delayOff = 0.5f;  // s the blink phase lasts
    engine::MaterialHandle NormalMaterial;
    engine::MaterialHandle BlinkMaterial;
    // The live blinker; set when it is created.
    static engine::Ref<OnBlink> Instance;
    engine::Ref<engine::SceneObject> BlinkObject;  // the object now blinking

    void Blink(engine::SceneObject* obj);
    void BlinkOn();
    void BlinkOff();

    static void describe(engine::ClassBuilder<OnBlink>& c);

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    void paint(const engine::MaterialHandle& material) const;
};

}  // namespace velmoro
