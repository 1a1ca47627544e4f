// CarBase: the drive model of a car — pedals, gear and steering turned into motor torque,
// brake torque and steer angle on its four wheels every physics step, with the brake lights,
// the body's paint and the centre of mass set when the car starts.
//
// On the car's root object, beside its Rigidbody. Every physics step, in this order:
//   1. `speed` = length of the body's velocity (m/s);
//   2. with `ActiveCar` false nothing more (the garage's display cars);
//   3. paused (`GameSystem_OnPauseGame`): the stored `brakeTorque` is applied as it is, the
//      brake lights are on, and the steering is not touched;
//   4. brake held (`GetBrake`): brake lights on, `brakeTorque` smoothed toward `maxBrake`
//      and applied to every wheel;
//   5. else below `speedLimit`: the torque level `motorTorque` smoothed toward `maxTourq`
//      (throttle held, `SpeedPress`) or `minTourq`, and every wheel driven with
//      `GetSpeed()` x `motorTorque`; brake lights off;
//   6. else (at or above the limit) the wheels coast, with no torque and no brake, and the
//      torque level stays where it is: the car cannot be driven past its limit;
//   7. the front wheels steer to `GetLR()` (after 4, 5 and 6).
// The torque and brake smoothing share one smoothing velocity, and `brakeTorque` only ever
// rises toward `maxBrake`: after a first full braking the brake bites at once.
//
// Input. The desktop build drives by keyboard and gamepad while the class-wide
// `GameManager::isDesktopMode` is true (its default; the app sets it false for
// `--controls device`, where the on-screen controls drive as on a phone):
//                desktop (isDesktopMode)               device
//   GetBrake     level completed, Space or pad A held   level completed, or `brake`
//   SpeedPress   the on-screen `accelerate` flag        "Vertical" axis above 0
//   GetSpeed     "Vertical" axis (arrows / W S, pad),   0 without `accelerate`; +1 forward
//                turned round in reverse `gear`
//                                                       gear, -1 reverse (`gear`)
//   GetLR        "Horizontal" x maxSteeringAngle        by `control_type`: on-screen wheel,
//                                                       smoothed buttons, or 2 x tilt (g)
// With no level manager in the scene, its class-wide flags still count; its own fields
// (the on-screen wheel, the buttons' value, the completed flag) read as 0 / false.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"

namespace velmoro {

class WHeelGroup;

class CarBase final : public engine::Component {
  public:
    // --- Scene data, in the order the car templates know it -----------------------------------
    bool ActiveCar = true;     // false: only `speed` is measured, nothing is driven
    float minTourq = 750.0f;   // N m per wheel: the torque level while the throttle is not held
    float maxTourq = 1000.0f;  // N m per wheel: while the throttle is held
    float smoothTime = 0.25f;  // s: smooth time of the torque level
    float minBrake = 200.0f;   // N m; nothing reads it
    float maxBrake = 500.0f;   // N m per wheel: the brake torque aimed at while braking
    float smoothBrake = 0.3f;  // s: smooth time of the brake torque
    float motorTorque = 0.0f;  // N m: the current torque level, a magnitude
    float brakeTorque = 0.0f;  // N m: the current brake torque
    float maxSteeringAngle = 0.0f;       // degrees at full lock
    engine::Ref<WHeelGroup> WG;          // the car's wheels
    engine::Ref<engine::Transform> COM;  // child marker: its local position is the centre of mass
    float speedLimit = 0.0f;             // m/s from which the car coasts; 0: it is never driven
    engine::Ref<engine::SceneObject> stopLights;  // shown while braking, hidden while driving
    engine::MaterialHandle stopMaterial;          // its "_Intensity": 1 braking, 0 driving
    engine::Ref<engine::SceneObject> backLights;  // reversing lights; nothing switches them
    engine::MaterialHandle backMaterial;          // nothing touches it
    // The car created last (set when it is created); read by the engine sound.
    static engine::Ref<CarBase> Instance;
    float speed = 0.0f;                     // m/s, refreshed every physics step
    engine::MaterialHandle _body_material;  // the body paint
    int DefaultColor = 0;                   // index into `colors` when none is stored
    std::vector<engine::Color32> colors;    // the paint table
    bool isPressed = false;                 // stored by race_pressed; nothing reads it

    // --- Input tests (see the table above) ------------------------------------------------------
    bool GetBrake() const;
    bool SpeedPress() const;
    float GetSpeed() const;  // drive direction, -1..1
    float GetLR() const;     // steer angle, degrees; not clamped

    void GameSystem_OnPauseGame() { isPause = true; }
    void GameSystem_OnContunieGame() { isPause = false; }
    void race_pressed(bool value) { isPressed = value; }

    static void describe(engine::ClassBuilder<CarBase>& c);

  protected:
    void awake() override;
    // Paints the body with the stored colour of the chosen car (key "CarColor" + its index,
    // default `DefaultColor`; an index outside `colors` falls back to `DefaultColor`, and
    // with that outside too the paint stays as it is), takes the rigid body and places the
    // centre of mass at COM's local position times the car's local scale.
    void start() override;
    void fixedUpdate() override;

  private:
    void showBrakeLights(bool isOn);

    engine::Ref<engine::Rigidbody> _rigidbody;
    float velocity = 0.0f;  // the smoothing velocity shared by the torque level and the brake
    bool isPause = false;
};

}  // namespace velmoro
