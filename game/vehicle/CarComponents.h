// CarComponents: a car's lights and dashboard running by themselves, for show — the front
// lights and the brake lights blink together on a 2-second cycle, and while the front lights
// are on the needles, the steering wheel, the front wheels and the readouts sweep up, falling
// back while they are off. It never reads the car's real speed.
//
// Before the first frame the lights are on and the blink routine (`WaitLights`) starts: every
// 2 s of scaled time it flips `frontLightsOn` and `brakeEffectsOn`. Every frame, with dt the
// scaled frame time and s the sweep value (`rotateNeedles`, about 0..2, not clamped):
//   1. while `blink`: `frontLightEffects` shown by `frontLightsOn`, s += dt while the front
//      lights are on and -= dt while off, `brakeEffects` shown by `brakeEffectsOn`;
//   2. each needle's local Euler angles close on (start x, start y, lerp(range.x, range.y, s))
//      with the factor dt x `_NeedleSmoothing` (both lerp factors clamped to 0..1);
//   3. with a `steeringWheel`: it turns toward 15 s degrees about its z axis, and both front
//      wheels toward -15 s degrees about their y axis (with the front-left wheel's x and z
//      angles), each by spherical interpolation with the factor 2.5 dt;
//   4. `txtSpeed` shows the whole part of 100 s, `txtRPM` that of 1000 s, `sliderRPM` = 1000 s.
// Every reference but the lights may be left empty; an empty one is skipped.
//
// Hidden and shown again (a garage browsing its cars), the animation starts over from its
// first phase: the engine ends a routine with its object's deactivation, and a sweep carried
// on without its blink would climb or fall for good.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace velmoro {

class CarComponents final : public engine::Component {
  public:
    // --- Scene data, in the order the car templates know it ----------------------------------
    bool blink = false;           // set true at start: the lights follow their flags
    bool frontLightsOn = false;   // set true at start
    bool brakeEffectsOn = false;  // set true at start
    engine::Ref<engine::SceneObject> brakeEffects;
    engine::Ref<engine::SceneObject> frontLightEffects;
    engine::Ref<engine::SceneObject> reverseEffect;  // nothing touches it
    engine::Ref<engine::Transform> SpeedNeedle;
    engine::Vec2 SpeedNeedleRotateRange{0.0f};  // degrees about local z at sweep 0 (x) and 1 (y)
    engine::Ref<engine::Transform> RpmNeedle;
    engine::Vec2 RpmNeedleRotateRange{0.0f};
    float _NeedleSmoothing = 1.0f;  // per second: how fast the needles close on their target
    engine::Ref<engine::Transform> steeringWheel;
    engine::Ref<engine::Transform> wheel_FR;
    engine::Ref<engine::Transform> wheel_FL;
    engine::Ref<engine::Text> txtSpeed;
    engine::Ref<engine::Text> txtRPM;
    engine::Ref<engine::Slider> sliderRPM;

    // The blink routine: waits waitTime seconds (scaled), flips both lights, and again.
    engine::Routine WaitLights(float waitTime);
    // The per-frame light steps: the front lights with the sweep, then the brake lights.
    void TurnOnFrontLights();
    void TurnOnBackLights();

    static void describe(engine::ClassBuilder<CarComponents>& c);

  protected:
    void onEnable() override;
    void start() override;
    void update() override;

  private:
    static constexpr float kBlinkSeconds = 2.0f;

    // Lights on, sweep at 0 and the blink routine running: the animation's first phase.
    void startLights();
    void closeNeedle(engine::Transform& needle, const engine::Vec3& startEulers,
                     const engine::Vec2& range) const;
    void turnWheels();
    void showReadouts() const;

    engine::Vec3 SpeedEulers{0.0f};  // the speed needle's local Euler angles at start
    engine::Vec3 RpmdEulers{0.0f};   // the engine-speed needle's
    float rotateNeedles = 0.0f;      // the sweep value
    engine::RoutineHandle lightsRoutine = engine::kNoRoutine;
};

}  // namespace velmoro
