// The drive model: input tests, torque and brake smoothing, lights, paint and centre of mass.
#include "game/vehicle/CarBase.h"

#include <glm/geometric.hpp>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/math/smoothing.h"
#include "engine/prefs/preference_store.h"
#include "game/level/GameManager.h"
#include "game/menu/MainMenu.h"
#include "game/progress/pref_keys.h"
#include "game/vehicle/WHeelGroup.h"
#include "game/vehicle/color32_field.h"

namespace velmoro {
namespace {

// Each physics step turns the player's input into motor torque, brake torque and a steer angle for
// the wheel group. The input tests take their values from the input system or from GameManager's
// class-wide flags, as isDesktopMode decides. The torque levels and their smoothing velocity are
// members, so each step continues from the last one's result. start looks up the rigid body that
// fixedUpdate measures, and the pause handlers only set a flag that the next step acts on.
float axis(const engine::World& world, std::string_view name) {
    const auto* input = world.subsystem<engine::InputSystem>();
    return input != nullptr ? input->getAxis(name) : 0.0f;
}

bool isLevelCompleted() {
    const GameManager* manager = GameManager::_instance.get();
    return manager != nullptr && manager->isCompleted;
}

// The size is cast to int so the comparison stays signed. With three colours 0 to 2 pass and 3
// fails; an empty table refuses every index.
bool isIndexOf(int index, const std::vector<engine::Color32>& table) {
    return index >= 0 && index < static_cast<int>(table.size());
}

}  // namespace

engine::Ref<CarBase> CarBase::Instance;

void CarBase::describe(engine::ClassBuilder<CarBase>& c) {
    c.field("ActiveCar", &CarBase::ActiveCar)
        .field("minTourq", &CarBase::minTourq)
        .field("maxTourq", &CarBase::maxTourq)
        .field("smoothTime", &CarBase::smoothTime)
        .field("minBrake", &CarBase::minBrake)
        .field("maxBrake", &CarBase::maxBrake)
        .field("smoothBrake", &CarBase::smoothBrake)
        .field("motorTorque", &CarBase::motorTorque)
        .field("brakeTorque", &CarBase::brakeTorque)
        .field("maxSteeringAngle", &CarBase::maxSteeringAngle)
        .field("WG", &CarBase::WG)
        .field("COM", &CarBase::COM)
        .field("speedLimit", &CarBase::speedLimit)
        .field("stopLights", &CarBase::stopLights)
        .field("stopMaterial", &CarBase::stopMaterial)
        .field("backLights", &CarBase::backLights)
        .field("backMaterial", &CarBase::backMaterial)
        .field("speed", &CarBase::speed)
        .field("_body_material", &CarBase::_body_material)
        .field("DefaultColor", &CarBase::DefaultColor)
        .field("colors", &CarBase::colors)
        .field("isPressed", &CarBase::isPressed);
    c.method("GameSystem_OnPauseGame", &CarBase::GameSystem_OnPauseGame)
        .method("GameSystem_OnContunieGame", &CarBase::GameSystem_OnContunieGame)
        .method("race_pressed", &CarBase::race_pressed);
}

bool CarBase::GetBrake() const {
    // Tested before any input, so a finished level holds the brake in both control modes whatever
    // the player presses.
    if (isLevelCompleted()) return true;
    if (GameManager::isDesktopMode) {
        const auto* input = world().subsystem<engine::InputSystem>();
        return input != nullptr && (input->getKey(engine::Key::Space) ||
                                    input->getGamepadButton(engine::GamepadButton::A));
    }
    return GameManager::brake;
}

// Only picks the torque level that fixedUpdate aims for. Direction and share of that torque come
// from GetSpeed, so true here does not drive the car by itself.
bool CarBase::SpeedPress() const {
    // The reverse of the other tests: the desktop reads the on-screen flag, the phone the axis.
    if (GameManager::isDesktopMode) return GameManager::accelerate;
    return axis(world(), "Vertical") > 0.0f;
}

float CarBase::GetSpeed() const {
    // Reverse gear turns the keys and pedals round, as the HUD's gear indicator shows.
    if (GameManager::isDesktopMode)
        return (GameManager::gear ? 1.0f : -1.0f) * axis(world(), "Vertical");
    // The gear only gives a sign to a held pedal, so the on-screen drive is full or nothing, while
    // a desktop axis of 0.5 in reverse gives -0.5.
    if (!GameManager::accelerate) return 0.0f;
    return GameManager::gear ? 1.0f : -1.0f;
}

float CarBase::GetLR() const {
    if (GameManager::isDesktopMode) return maxSteeringAngle * axis(world(), "Horizontal");
    const GameManager* manager = GameManager::_instance.get();
    switch (GameManager::control_type) {
        case GameManager::Control::IsSteering: {
            const engine::SteeringWheel* wheel =
                manager != nullptr ? manager->steering_wheel.get() : nullptr;
            return maxSteeringAngle * (wheel != nullptr ? wheel->value() : 0.0f);
        }
        case GameManager::Control::IsButtons:
            return maxSteeringAngle * (manager != nullptr ? manager->_current_axis_value : 0.0f);
        case GameManager::Control::IsTilt:
            break;
    }
    // Tilt is the one control that is doubled: with maxSteeringAngle 30, a sideways reading of 0.5
    // already gives 30 degrees.
    const auto* input = world().subsystem<engine::InputSystem>();
    return 2.0f * maxSteeringAngle * (input != nullptr ? input->acceleration().x : 0.0f);
}

void CarBase::awake() {
    Instance = this;
}

void CarBase::start() {
    // CarColor::SetColor writes under the same key, built from the same menu index; change one and
    // the garage's choice no longer reaches this car.
    int paint = world().prefs().getInt(carColorKey(MainMenu::_current_vehicle), DefaultColor);
    // SetColor checked the index against its own table, not this one. A stored 7 with five colours
    // here falls back to DefaultColor, which is tested in turn before it is used.
    if (!isIndexOf(paint, colors)) paint = DefaultColor;
    if (_body_material && isIndexOf(paint, colors)) {
        _body_material->setColor(engine::Color::fromBytes(colors[static_cast<std::size_t>(paint)]));
    }
    _rigidbody = getComponent<engine::Rigidbody>();
    if (_rigidbody && COM) {
        // A marker at y -0.5 under a y scale of 2 puts the centre of mass at y -1.
        _rigidbody->setCenterOfMass(COM->localPosition() * transform().localScale());
    }
}

void CarBase::fixedUpdate() {
    // The length has no sign, so reversing counts toward speedLimit just as driving forward does,
    // and so does sliding or falling.
    if (const engine::Rigidbody* body = _rigidbody.get()) speed = glm::length(body->velocity());
    if (!ActiveCar) return;
    WHeelGroup* wheels = WG.get();
    const float dt = world().time().fixedDeltaTime();

    // Returning here skips the smoothing, so both torque levels and the smoothing velocity go on
    // after the pause from where it found them.
    if (isPause) {
        if (wheels != nullptr) wheels->_SetBrake(brakeTorque);
        showBrakeLights(true);
        return;
    }
    // Tested before the throttle, so holding both brakes the car; motorTorque keeps its level
    // meanwhile.
    if (GetBrake()) {
        showBrakeLights(true);
        brakeTorque = engine::damped_approach(brakeTorque, maxBrake, velocity, smoothBrake, dt);
        if (wheels != nullptr) wheels->_SetBrake(brakeTorque);
    } else if (speed < speedLimit) {
        // With no pedal held the level settles at minTourq, not 0; the zero from GetSpeed is what
        // leaves the car undriven.
        const float target = SpeedPress() ? maxTourq : minTourq;
        motorTorque = engine::damped_approach(motorTorque, target, velocity, smoothTime, dt);
        // With motorTorque at 900 and GetSpeed at -0.5 the wheels get -450.
        if (wheels != nullptr) wheels->_SetTourqe(GetSpeed() * motorTorque);
        showBrakeLights(false);
    } else {
        // At the limit the car coasts: a drive left on would carry it past any limit, deaf to
        // a released pedal.
        if (wheels != nullptr) wheels->_SetTourqe(0.0f);
        showBrakeLights(false);
    }
    if (wheels != nullptr) wheels->_SteerAngle(GetLR());
}

void CarBase::showBrakeLights(bool isOn) {
    if (stopLights) stopLights->setActive(isOn);
    if (stopMaterial) stopMaterial->setFloat(engine::Material::kIntensity, isOn ? 1.0f : 0.0f);
}

}  // namespace velmoro
