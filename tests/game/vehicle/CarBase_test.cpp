// The drive model: what the wheels get for each pedal, gear and steering scheme, the torque
// and brake smoothing, the speed limit, the brake lights, the paint and the centre of mass.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/ui/steering_wheel.h"
#include "game/progress/pref_keys.h"
#include "vehicle_fixture.h"

namespace velmoro::testing {
namespace {

// apply() compares with this exact value and then holds no axis at all, which keeps "not held"
// apart from a stick held at 0.
constexpr float kNoPress = -9.0f;  // a "Vertical" axis left to the devices

// The defaults are a device in forward gear with nothing pressed, so a case names only what
// differs. Designated initializers must follow the order of these fields.
struct Inputs {
    bool isDesktop = false;
    bool accelerate = false;
    bool brake = false;
    bool gear = true;
    float vertical = kNoPress;
    bool space = false;
    bool isCompleted = false;
};

// Needs a started level, because it writes through GameManager::_instance. The flags are all
// rewritten on each call, so apply(f, {}) lets go of the pedals; a held axis or Space is only ever
// added, and stays held when a later call leaves it out.
void apply(VehicleFixture& f, const Inputs& in) {
    GameManager::isDesktopMode = in.isDesktop;
    GameManager::accelerate = in.accelerate;
    GameManager::brake = in.brake;
    GameManager::gear = in.gear;
    if (in.vertical != kNoPress) f.input->holdAxis("Vertical", in.vertical);
    if (in.space) f.input->pushKey(engine::Key::Space, true);
    GameManager::_instance->isCompleted = in.isCompleted;
}

TEST(CarBaseTest, PedalsAndGearDriveOrBrakeAllFourWheels) {
    struct Case {
        const char* what;
        Inputs in;
        bool isBraking;
        float direction;  // the wheels' motor torque over the torque level, when not braking
    };
    const Case cases[] = {
        {"device: accelerator in forward gear", {.accelerate = true}, false, 1.0f},
        {"device: accelerator in reverse", {.accelerate = true, .gear = false}, false, -1.0f},
        {"device: no pedal rolls freely", {}, false, 0.0f},
        {"device: brake pedal", {.brake = true}, true, 0.0f},
        {"device: brake wins over the accelerator",
         {.accelerate = true, .brake = true},
         true,
         0.0f},
        {"device: completed level brakes", {.accelerate = true, .isCompleted = true}, true, 0.0f},
        {"device: Space is not the brake", {.space = true}, false, 0.0f},
        {"device: a stick alone does not drive", {.vertical = 1.0f}, false, 0.0f},
        {"desktop: stick forward", {.isDesktop = true, .vertical = 1.0f}, false, 1.0f},
        {"desktop: stick half back", {.isDesktop = true, .vertical = -0.5f}, false, -0.5f},
        {"desktop: on-screen accelerator alone",
         {.isDesktop = true, .accelerate = true},
         false,
         0.0f},
        {"desktop: Space brakes", {.isDesktop = true, .space = true}, true, 0.0f},
        {"desktop: on-screen brake is not read", {.isDesktop = true, .brake = true}, false, 0.0f},
        {"desktop: completed level brakes",
         {.isDesktop = true, .vertical = 1.0f, .isCompleted = true},
         true,
         0.0f},
    };
    // A new fixture for each case, since an axis or key held by apply() would otherwise carry over
    // into the next one.
    for (const Case& k : cases) {
        VehicleFixture f;
        f.parkedCar();
        apply(f, k.in);
        f.advance(0.1);
        const CarBase& car = f.car();
        for (const engine::WheelCollider* w : f.wheels()) {
            // Driving and braking exclude each other on each wheel. The expected torques come from
            // the car's own current levels, not from maxBrake or maxTourq, so the result does not
            // depend on how far the smoothing has got after 0.1 s.
            if (k.isBraking) {
                EXPECT_EQ(w->motorTorque, 0.0f) << k.what;
                EXPECT_GT(w->brakeTorque, 0.0f) << k.what;
                EXPECT_EQ(w->brakeTorque, car.brakeTorque) << k.what;
            } else {
                EXPECT_EQ(w->brakeTorque, 0.0f) << k.what;
                EXPECT_FLOAT_EQ(w->motorTorque, k.direction * car.motorTorque) << k.what;
            }
        }
    }
}

TEST(CarBaseTest, EachSchemeSteersTheFrontWheelsOnly) {
    struct Case {
        const char* what;
        bool isDesktop;
        GameManager::Control scheme;
        float tilt;        // g
        float horizontal;  // the "Horizontal" axis held
        float buttons;     // GetLR of the steering buttons
        bool isWheelTurned;
        // NAN is a marker that must be tested with std::isnan, as it never compares equal, not
        // even to itself.
        float expected;  // in units of maxSteeringAngle; NAN: the wheel's own value
    };
    using C = GameManager::Control;
    // Tilt steers by twice its value in g: 0.75 g gives 1.5 x full lock and -0.25 g gives -0.5.
    // Several cases also hold inputs that their scheme must ignore, such as the untouched wheel
    // with 0.5 g and a full axis, which still expects 0.
    const Case cases[] = {
        {"on-screen wheel", false, C::IsSteering, 0.0f, 0.0f, 0, true, NAN},
        {"on-screen wheel untouched", false, C::IsSteering, 0.5f, 1.0f, 0, false, 0.0f},
        {"buttons held right, smoothed to full", false, C::IsButtons, 0.0f, 0.0f, 1, false, 1.0f},
        {"buttons held left", false, C::IsButtons, 0.0f, 0.0f, -1, false, -1.0f},
        {"tilt 0.75 g: 1.5 x full lock, no clamp", false, C::IsTilt, 0.75f, 0.0f, 0, false, 1.5f},
        {"unknown scheme steers by tilt", false, static_cast<C>(7), -0.25f, 0.0f, 0, false, -0.5f},
        {"desktop: the axis, whatever the scheme", true, C::IsTilt, 0.75f, -1.0f, 1, true, -1.0f},
    };
    for (const Case& k : cases) {
        VehicleFixture f;
        engine::SceneObject& holder = f.world.createObject("SteeringWheel");
        auto& wheel = holder.addComponent<engine::SteeringWheel>();
        f.floor();
        // The wheel has to exist before the level starts, because this callback stores its address
        // in the manager.
        f.startLevel(0, {0.0f, 0.02f, 0.0f}, [&](GameManager& m) { m.steering_wheel = &wheel; });
        GameManager::isDesktopMode = k.isDesktop;
        GameManager::control_type = k.scheme;
        f.input->holdTilt(k.tilt);
        f.input->holdAxis("Horizontal", k.horizontal);
        GameManager::_instance->GetLR(k.buttons);
        if (k.isWheelTurned) {
            wheel.press({0.0f, 100.0f}, {0.0f, 0.0f});
            wheel.drag({100.0f, 0.0f});  // a quarter turn clockwise
        }
        // Long enough for the smoothed schemes to settle within the 1 % of full lock allowed
        // below.
        f.advance(3.0);
        const float full = f.car().maxSteeringAngle;
        ASSERT_GT(full, 0.0f);
        const float expected = std::isnan(k.expected) ? wheel.value() * full : k.expected * full;
        // Guards against an empty pass: had the drag left the wheel at 0, a car that ignores it
        // would match the expected angle as well.
        if (std::isnan(k.expected)) {
            EXPECT_GT(wheel.value(), 0.4f) << k.what;
        }
        const auto wheels = f.wheels();
        // Wheels 0 and 1 are the front pair, 2 and 3 the rear pair. The rear angles are compared
        // exactly, as no steering may reach them.
        EXPECT_NEAR(wheels[0]->steerAngle, expected, 0.01f * full) << k.what;
        EXPECT_NEAR(wheels[1]->steerAngle, expected, 0.01f * full) << k.what;
        EXPECT_EQ(wheels[2]->steerAngle, 0.0f) << k.what;
        EXPECT_EQ(wheels[3]->steerAngle, 0.0f) << k.what;
    }
}

TEST(CarBaseTest, TorqueLevelRestsAtTheLowTargetUnlessTheThrottleTestHolds) {
    struct Case {
        const char* what;
        Inputs in;
        bool isHigh;  // the level aimed at: maxTourq, else minTourq
    };
    // The high level takes both the accelerator flag and a "Vertical" axis pushed forward, in
    // either mode; one of them alone leaves the target at minTourq.
    const Case cases[] = {
        // A phone without a gamepad: "Vertical" stays 0, the level never reaches the high one.
        {"device: accelerator", {.accelerate = true}, false},
        {"device: accelerator and a stick", {.accelerate = true, .vertical = 1.0f}, true},
        {"desktop: stick", {.isDesktop = true, .vertical = 1.0f}, false},
        {"desktop: stick and on-screen accelerator",
         {.isDesktop = true, .accelerate = true, .vertical = 1.0f},
         true},
        {"no pedal: the level still moves", {}, false},
    };
    for (const Case& k : cases) {
        VehicleFixture f;
        f.floor();
        f.startLevel();
        f.advance(0.2);
        f.car().speedLimit = 1000.0f;  // the level is smoothed only below the limit
        apply(f, k.in);
        f.advance(2.0);
        // Smoothing only approaches its target, so the level is compared within 2 units of torque.
        EXPECT_NEAR(f.car().motorTorque, k.isHigh ? f.car().maxTourq : f.car().minTourq, 2.0f)
            << k.what;
    }
}

TEST(CarBaseTest, ThrottleFromRestStartsAtTheSettledLowLevel) {
    VehicleFixture f;
    f.parkedCar();
    const float low = f.car().minTourq;
    // The level moves to minTourq even with no pedal pressed, so it is already there when the
    // accelerator goes down and the wheels need not climb from 0.
    EXPECT_NEAR(f.car().motorTorque, low, 5.0f);
    apply(f, {.accelerate = true});
    f.advance(0.04);
    EXPECT_NEAR(f.wheels()[0]->motorTorque, low, 5.0f);
}

TEST(CarBaseTest, BrakeTorqueClimbsOnceAndResumesWhereItWas) {
    VehicleFixture f;
    f.floor();
    f.startLevel();
    f.frames(1);
    const float full = f.car().maxBrake;
    apply(f, {.brake = true});
    f.advance(0.02);
    const float first = f.car().brakeTorque;
    EXPECT_GT(first, 0.0f);
    // The climb is checked as it goes: under 20 % of maxBrake after 0.02 s, between 30 and 90 %
    // after 0.32 s, and within 1 % of it after 2.32 s.
    EXPECT_LT(first, 0.2f * full);
    f.advance(0.3);
    EXPECT_GT(f.car().brakeTorque, 0.3f * full);
    EXPECT_LT(f.car().brakeTorque, 0.9f * full);
    f.advance(2.0);
    EXPECT_NEAR(f.car().brakeTorque, full, 0.01f * full);

    apply(f, {});
    f.advance(1.0);
    // This is the level stored in the car; the wheels themselves get no brake torque while no
    // pedal is pressed.
    EXPECT_NEAR(f.car().brakeTorque, full, 0.01f * full);  // releasing does not lower it
    apply(f, {.brake = true});
    f.advance(0.02);
    // The same 0.02 s press that gave less than 20 % the first time now gives almost full braking,
    // because the climb resumes from the stored level.
    EXPECT_GT(f.wheels()[0]->brakeTorque, 0.98f * full);
}

TEST(CarBaseTest, ZeroSpeedLimitNeverDrivesButStillSteersAndBrakes) {
    VehicleFixture f;
    f.parkedCar();
    f.car().speedLimit = 0.0f;
    GameManager::control_type = GameManager::Control::IsTilt;
    f.input->holdTilt(0.25f);
    apply(f, {.accelerate = true});
    f.advance(1.0);
    EXPECT_LT(f.horizontalSpeed(), 0.05f);
    EXPECT_EQ(f.wheels()[2]->motorTorque, 0.0f);
    // 0.25 g of tilt is half of full lock, so the limit has stopped the motor torque but not the
    // steering.
    EXPECT_NEAR(f.wheels()[0]->steerAngle, 0.5f * f.car().maxSteeringAngle, 0.01f);
    apply(f, {.brake = true});
    f.advance(0.5);
    EXPECT_GT(f.wheels()[2]->brakeTorque, 100.0f);
}

// Left on, the drive of the last step below the limit carried the car past any limit and
// made a released pedal do nothing; at the limit the car coasts instead.
TEST(CarBaseTest, AtTheSpeedLimitTheCarCoasts) {
    VehicleFixture f;
    f.parkedCar();
    const float limit = f.car().speedLimit;
    ASSERT_GT(limit, 1.0f);
    apply(f, {.accelerate = true});
    float fastest = 0.0f;
    bool hasCoasted = false;
    for (int i = 0; i < 600; ++i) {
        f.frames(1);
        fastest = std::max(fastest, f.car().speed);
        // Only frames that end at or above the limit are checked; below it the drive may come on
        // again.
        if (f.car().speed >= limit) {
            hasCoasted = true;
            EXPECT_EQ(f.wheels()[0]->motorTorque, 0.0f);
            EXPECT_EQ(f.wheels()[0]->brakeTorque, 0.0f);
        }
    }
    // Without this, a car too slow to reach the limit would pass with neither torque ever checked.
    EXPECT_TRUE(hasCoasted);
    EXPECT_LT(fastest, limit + 0.5f);
    // Coasting must not let the speed fall away either: with the accelerator still held, the car
    // ends within 0.5 of the limit.
    EXPECT_GT(f.car().speed, limit - 0.5f);
}

TEST(CarBaseTest, PauseHoldsTheStoredBrakeAndLeavesTheSteering) {
    VehicleFixture f;
    f.parkedCar();
    GameManager::control_type = GameManager::Control::IsTilt;
    f.input->holdTilt(0.25f);
    apply(f, {.accelerate = true});
    f.advance(0.2);
    const float steer = f.wheels()[0]->steerAngle;
    ASSERT_NE(steer, 0.0f);
    f.car().GameSystem_OnPauseGame();
    // The tilt is reversed during the pause, so an unchanged angle shows that steering has
    // stopped, not merely that its input stayed the same.
    f.input->holdTilt(-0.25f);
    f.advance(0.2);
    for (const engine::WheelCollider* w : f.wheels()) {
        EXPECT_EQ(w->motorTorque, 0.0f);
        EXPECT_EQ(w->brakeTorque, 0.0f);  // no braking yet: the stored brake torque is 0
    }
    EXPECT_EQ(f.wheels()[0]->steerAngle, steer);
    EXPECT_TRUE(f.car().stopLights->activeSelf());

    f.car().GameSystem_OnContunieGame();
    f.advance(0.1);
    // The accelerator flag is still set from before the pause, so continuing is enough to bring
    // back the drive, and the reversed tilt now takes effect.
    EXPECT_LT(f.wheels()[0]->steerAngle, 0.0f);
    EXPECT_GT(f.wheels()[0]->motorTorque, 0.0f);
}

TEST(CarBaseTest, BrakeLightsShowWhileBrakingAndGoOutWhileDriving) {
    VehicleFixture f;
    f.parkedCar();
    const CarBase& car = f.car();
    // Both are dereferenced below, so a template without them must end the test here.
    ASSERT_TRUE(car.stopLights);
    ASSERT_TRUE(car.stopMaterial);
    apply(f, {.brake = true});
    f.advance(0.1);
    EXPECT_TRUE(car.stopLights->activeSelf());
    EXPECT_EQ(car.stopMaterial->getFloat(engine::Material::kIntensity), 1.0f);
    // This also releases the brake, as apply() writes each pedal flag and the default is false.
    apply(f, {.accelerate = true});
    f.advance(0.1);
    EXPECT_FALSE(car.stopLights->activeSelf());
    EXPECT_EQ(car.stopMaterial->getFloat(engine::Material::kIntensity), 0.0f);
}

TEST(CarBaseTest, BodyTakesTheStoredPaintOfTheChosenCar) {
    struct Case {
        const char* what;
        std::optional<int> stored;
        int expectedEntry;  // -1: the template's DefaultColor
    };
    // The stored number is an index into colors: 7 is the last entry, so 8 and -1 both fall
    // outside and give the default paint.
    const Case cases[] = {
        {"nothing stored", std::nullopt, -1},
        {"entry 2 stored", 2, 2},
        {"last entry stored", 7, 7},
        {"past the table", 8, -1},
        {"negative", -1, -1},
    };
    for (const Case& k : cases) {
        VehicleFixture f;
        // The paint is stored before the level starts, so that it is there when the car is created
        // and reads it.
        if (k.stored) f.prefs.setInt(carColorKey(1), *k.stored);
        f.prefs.setInt(carColorKey(0), 3);  // another car's choice is not read
        f.floor();
        f.startLevel(1);
        f.frames(1);
        const CarBase& car = f.car();
        const int entry = k.expectedEntry >= 0 ? k.expectedEntry : car.DefaultColor;
        // The cast turns a negative DefaultColor into a huge number, so this one check covers both
        // ends of the table before it is indexed.
        ASSERT_LT(static_cast<std::size_t>(entry), car.colors.size()) << k.what;
        const engine::Color wanted = engine::Color::fromBytes(car.colors[entry]);
        EXPECT_EQ(car._body_material->color(), wanted) << k.what;
    }
}

TEST(CarBaseTest, CentreOfMassIsTheMarkerScaledByTheCar) {
    VehicleFixture f;
    f.floor();
    f.startLevel();
    // A different factor on each axis shows up a swapped or skipped one: a marker at height y must
    // give 1.5 y, and its z must double.
    f.car().transform().setLocalScale({1.0f, 1.5f, 2.0f});
    f.frames(1);
    const engine::Vec3 marker = f.car().COM->localPosition();
    // A marker at the origin would stay there under any scale and prove nothing.
    ASSERT_NE(marker, engine::Vec3(0.0f));
    const engine::Vec3 com = f.body().centerOfMass();
    EXPECT_FLOAT_EQ(com.x, marker.x);
    EXPECT_FLOAT_EQ(com.y, marker.y * 1.5f);
    EXPECT_FLOAT_EQ(com.z, marker.z * 2.0f);
}

TEST(CarBaseTest, InactiveCarOnlyMeasuresItsSpeed) {
    VehicleFixture f;
    f.floor();
    f.startLevel();
    f.car().ActiveCar = false;
    apply(f, {.accelerate = true});
    // Lifted clear of the floor, the car gains speed by falling alone: at normal gravity about 2.9
    // m/s in 0.3 s, over a drop of less than half a metre, so it is still in the air when
    // measured.
    f.car().transform().setPosition({0.0f, 3.0f, 0.0f});
    f.advance(0.3);
    EXPECT_GT(f.car().speed, 1.0f);  // falling
    EXPECT_EQ(f.wheels()[0]->motorTorque, 0.0f);
}

TEST(CarBaseTest, InstanceIsTheCarCreatedLast) {
    VehicleFixture f;
    f.floor();
    f.startLevel();
    // A plain pointer kept only for comparison, since creating the second car makes Instance point
    // elsewhere.
    const CarBase* first = CarBase::Instance.get();
    engine::SceneObject* second = f.world.instantiate(engine::TemplateRef("cars/car1"),
                                                      {10.0f, 0.0f, 0.0f}, engine::kQuatIdentity);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(CarBase::Instance.get(), first);
    EXPECT_EQ(CarBase::Instance.get(), second->getComponent<CarBase>());
}

}  // namespace
}  // namespace velmoro::testing
