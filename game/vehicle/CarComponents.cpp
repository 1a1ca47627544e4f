// The self-running light blink and dashboard sweep.
#include "game/vehicle/CarComponents.h"

#include <string>

#include <glm/common.hpp>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "game/scene_refs.h"

namespace velmoro {
namespace {

// Runs a looping light and dashboard show from one shared number, rotateNeedles. A routine flips
// the light flags at a fixed period; update shows the lights by those flags, moves the sweep up or
// down by the frame time, and only then sets needles, wheels and readouts, so they all use the
// same frame's value. Both start and onEnable go through startLights, which resets flags, sweep
// and routine together.
constexpr float kWheelTurnRate = 2.5f;  // per second, of the spherical interpolation
constexpr float kTurnPerSweep = 15.0f;  // degrees of the steering wheel and front wheels

}  // namespace

void CarComponents::describe(engine::ClassBuilder<CarComponents>& c) {
    c.field("blink", &CarComponents::blink)
        .field("frontLightsOn", &CarComponents::frontLightsOn)
        .field("brakeEffectsOn", &CarComponents::brakeEffectsOn)
        .field("brakeEffects", &CarComponents::brakeEffects)
        .field("frontLightEffects", &CarComponents::frontLightEffects)
        .field("reverseEffect", &CarComponents::reverseEffect)
        .field("SpeedNeedle", &CarComponents::SpeedNeedle)
        .field("SpeedNeedleRotateRange", &CarComponents::SpeedNeedleRotateRange)
        .field("RpmNeedle", &CarComponents::RpmNeedle)
        .field("RpmNeedleRotateRange", &CarComponents::RpmNeedleRotateRange)
        .field("_NeedleSmoothing", &CarComponents::_NeedleSmoothing)
        .field("steeringWheel", &CarComponents::steeringWheel)
        .field("wheel_FR", &CarComponents::wheel_FR)
        .field("wheel_FL", &CarComponents::wheel_FL)
        .field("txtSpeed", &CarComponents::txtSpeed)
        .field("txtRPM", &CarComponents::txtRPM)
        .field("sliderRPM", &CarComponents::sliderRPM);
    c.method("TurnOnFrontLights", &CarComponents::TurnOnFrontLights)
        .method("TurnOnBackLights", &CarComponents::TurnOnBackLights);
}

void CarComponents::start() {
    // Taken once, before update moves the needle: closeNeedle holds x and y at these angles and
    // changes only the aim for z.
    if (SpeedNeedle) SpeedEulers = SpeedNeedle->localEulerAngles();
    if (RpmNeedle) RpmdEulers = RpmNeedle->localEulerAngles();
    startLights();
}

// Before start has run the handle is still kNoRoutine, so the first enabling does nothing here and
// start begins the show.
void CarComponents::onEnable() {
    // Shown again after start: the routine ended with the deactivation.
    if (lightsRoutine != engine::kNoRoutine) startLights();
}

void CarComponents::startLights() {
    blink = true;
    frontLightsOn = true;
    brakeEffectsOn = true;
    rotateNeedles = 0.0f;
    // Ends the earlier routine first; two running at once would both flip the flags and break the
    // rhythm.
    stopRoutine(lightsRoutine);
    lightsRoutine = startRoutine(WaitLights(kBlinkSeconds));
}

engine::Routine CarComponents::WaitLights(float waitTime) {
    for (;;) {
        // Waiting before the flip gives the first lit phase its full length.
        co_await engine::seconds(waitTime);
        frontLightsOn = !frontLightsOn;
        brakeEffectsOn = !brakeEffectsOn;
    }
}

void CarComponents::TurnOnFrontLights() {
    setActive(frontLightEffects, frontLightsOn);
    const float dt = world().time().deltaTime();
    // The sweep counts lit seconds: a 2 s lit phase raises it by about 2 and the dark phase takes
    // that back. Each further call in a frame would add the frame time again.
    rotateNeedles += frontLightsOn ? dt : -dt;
}

void CarComponents::TurnOnBackLights() {
    setActive(brakeEffects, brakeEffectsOn);
}

void CarComponents::update() {
    if (blink) {
        TurnOnFrontLights();
        TurnOnBackLights();
    }
    if (SpeedNeedle) closeNeedle(*SpeedNeedle, SpeedEulers, SpeedNeedleRotateRange);
    if (RpmNeedle) closeNeedle(*RpmNeedle, RpmdEulers, RpmNeedleRotateRange);
    if (steeringWheel) turnWheels();
    showReadouts();
}

void CarComponents::closeNeedle(engine::Transform& needle, const engine::Vec3& startEulers,
                                const engine::Vec2& range) const {
    // The clamped lerp stops the needle at range.y from sweep 1 on. With a range of 0 to -180,
    // sweep 0.5 aims at -90, and 1 and 2 both aim at -180.
    const engine::Vec3 target(startEulers.x, startEulers.y,
                              engine::lerp(range.x, range.y, rotateNeedles));
    // The clamp stops a long frame from overshooting: 0.2 s at a smoothing of 10 would give 2, and
    // is held at 1, right on the target.
    const float t = engine::clamp01(world().time().deltaTime() * _NeedleSmoothing);
    needle.setLocalEulerAngles(glm::mix(needle.localEulerAngles(), target, t));
}

void CarComponents::turnWheels() {
    const float t = world().time().deltaTime() * kWheelTurnRate;
    // Unlike the needles, this uses the whole sweep, so at 2 the steering wheel aims at 30
    // degrees.
    const float turn = kTurnPerSweep * rotateNeedles;
    const engine::Vec3 e1 = steeringWheel->localEulerAngles();
    steeringWheel->setLocalRotation(engine::slerp(steeringWheel->localRotation(),
                                                  engine::quatFromEuler({e1.x, e1.y, turn}), t));
    // The front-left wheel gives the x and z angles for both wheels, so without it neither turns.
    if (!wheel_FL) return;
    const engine::Vec3 e2 = wheel_FL->localEulerAngles();
    const engine::Quat steered = engine::quatFromEuler({e2.x, -turn, e2.z});
    wheel_FL->setLocalRotation(engine::slerp(wheel_FL->localRotation(), steered, t));
    if (wheel_FR) wheel_FR->setLocalRotation(engine::slerp(wheel_FR->localRotation(), steered, t));
}

void CarComponents::showReadouts() const {
    // The cast cuts toward zero: a sweep of 1.239 shows 123, and one just below 0, such as -0.004,
    // shows 0.
    if (txtSpeed) txtSpeed->text = std::to_string(static_cast<int>(100.0f * rotateNeedles));
    if (txtRPM) txtRPM->text = std::to_string(static_cast<int>(1000.0f * rotateNeedles));
    if (sliderRPM) sliderRPM->setValue(1000.0f * rotateNeedles);
}

}  // namespace velmoro
