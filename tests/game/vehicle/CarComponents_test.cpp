// The lights-and-dashboard show: the 2-second blink of both lights, the sweep that rises while
// the front lights are on and falls while they are off, and what follows it — needles, steering
// wheel, front wheels and readouts.
#include <gtest/gtest.h>

#include <string>

#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "game/vehicle/CarComponents.h"
#include "vehicle_fixture.h"

namespace velmoro::testing {
namespace {

using engine::Vec3;

// A dashboard with every part it can drive; `isFull` false leaves out everything optional.
struct Dashboard {
    explicit Dashboard(VehicleFixture& f, bool isFull = true) {
        root = &f.world.createObject("Car");
        root->setActive(false);
        dash = &root->addComponent<CarComponents>();
        dash->frontLightEffects = &f.world.createObject("Front", root);
        dash->brakeEffects = &f.world.createObject("Brake", root);
        dash->brakeEffects->setActive(false);
        if (isFull) {
            dash->SpeedNeedle = &f.world.createObject("Speed", root).transform();
            dash->SpeedNeedle->setLocalEulerAngles({0.0f, 0.0f, 20.0f});
            dash->SpeedNeedleRotateRange = {20.0f, 260.0f};
            dash->RpmNeedle = &f.world.createObject("Rpm", root).transform();
            dash->RpmNeedleRotateRange = {10.0f, 100.0f};
            dash->steeringWheel = &f.world.createObject("Steering", root).transform();
            dash->wheel_FL = &f.world.createObject("FL", root).transform();
            dash->wheel_FR = &f.world.createObject("FR", root).transform();
            dash->txtSpeed = &f.world.createObject("SpeedText", root).addComponent<engine::Text>();
            dash->txtRPM = &f.world.createObject("RpmText", root).addComponent<engine::Text>();
            dash->sliderRPM = &f.world.createObject("RpmBar", root).addComponent<engine::Slider>();
            dash->sliderRPM->setRange(0.0f, 5000.0f);
        }
        root->setActive(true);
    }
    bool isFrontOn() const { return dash->frontLightEffects->activeSelf(); }
    bool isBrakeOn() const { return dash->brakeEffects->activeSelf(); }
    // The sweep value, as the engine-speed bar shows it (1000 x sweep).
    float sweep() const { return dash->sliderRPM->value() / 1000.0f; }

    engine::SceneObject* root = nullptr;
    CarComponents* dash = nullptr;
};

TEST(CarComponentsTest, BothLightsBlinkTogetherEveryTwoSeconds) {
    struct Case {
        double at;  // s since the first frame
        bool isOn;
    };
    const Case cases[] = {
        {0.1, true},   // lights on at start
        {1.9, true},   //
        {2.1, false},  // off for the next two seconds
        {3.9, false},  //
        {4.1, true},   // and on again
        {6.1, false},  //
    };
    VehicleFixture f;
    Dashboard d(f);
    double now = 0.0;
    for (const Case& k : cases) {
        f.advance(k.at - now);
        now = k.at;
        EXPECT_EQ(d.isFrontOn(), k.isOn) << k.at << " s";
        EXPECT_EQ(d.isBrakeOn(), k.isOn) << k.at << " s";
    }
}

TEST(CarComponentsTest, TheSweepRisesWithTheLightsOnAndFallsWithThemOff) {
    VehicleFixture f;
    Dashboard d(f);
    f.advance(1.0);
    EXPECT_NEAR(d.sweep(), 1.0f, 0.03f);
    EXPECT_NEAR(std::stoi(d.dash->txtSpeed->text), 100, 3);
    EXPECT_NEAR(std::stoi(d.dash->txtRPM->text), 1000, 30);
    // The needle closes on its full-range angle at 1/s: on its way, not there.
    const float needle = d.dash->SpeedNeedle->localEulerAngles().z;
    EXPECT_GT(needle, 60.0f);
    EXPECT_LT(needle, 200.0f);

    f.advance(1.0);
    EXPECT_NEAR(d.sweep(), 2.0f, 0.05f);
    f.advance(1.0);  // 3 s: lights off, falling
    EXPECT_NEAR(d.sweep(), 1.0f, 0.05f);
    EXPECT_FALSE(d.isFrontOn());
    const float falling = d.sweep();
    f.frames(3);
    EXPECT_LT(d.sweep(), falling);
    f.advance(1.0);  // 4 s: back at the bottom, rising again
    EXPECT_NEAR(d.sweep(), 0.0f, 0.1f);
}

TEST(CarComponentsTest, NeedlesSettleOnTheirFullRangeAngle) {
    VehicleFixture f;
    Dashboard d(f);
    f.advance(1.5);
    d.dash->blink = false;  // the sweep held above 1: the top of the needles' range
    f.advance(8.0);
    EXPECT_NEAR(d.dash->SpeedNeedle->localEulerAngles().z, 260.0f, 1.0f);
    EXPECT_NEAR(d.dash->RpmNeedle->localEulerAngles().z, 100.0f, 1.0f);
}

TEST(CarComponentsTest, SteeringWheelAndFrontWheelsTurnWithTheSweep) {
    VehicleFixture f;
    Dashboard d(f);
    f.advance(2.0);
    const float s = d.sweep();
    const float fl = engine::deltaAngle(0.0f, d.dash->wheel_FL->localEulerAngles().y);
    const float fr = engine::deltaAngle(0.0f, d.dash->wheel_FR->localEulerAngles().y);
    const float wheel = engine::deltaAngle(0.0f, d.dash->steeringWheel->localEulerAngles().z);
    // Closing on -15 s and 15 s degrees, behind by the interpolation.
    EXPECT_LT(fl, -10.0f);
    EXPECT_GT(fl, -15.0f * s);
    EXPECT_NEAR(fr, fl, 1e-3f);
    EXPECT_GT(wheel, 10.0f);
    EXPECT_LT(wheel, 15.0f * s);
    EXPECT_NEAR(engine::deltaAngle(0.0f, d.dash->wheel_FL->localEulerAngles().x), 0.0f, 1e-3f);
}

TEST(CarComponentsTest, NoBlinkFreezesLightsAndSweep) {
    VehicleFixture f;
    Dashboard d(f);
    f.advance(1.0);
    d.dash->blink = false;
    const float held = d.sweep();
    f.advance(2.0);  // the routine flips the flags, but nothing shows it
    EXPECT_FLOAT_EQ(d.sweep(), held);
    EXPECT_TRUE(d.isFrontOn());
    EXPECT_TRUE(d.isBrakeOn());
}

TEST(CarComponentsTest, PausedTimeStopsTheBlinkAndTheSweep) {
    VehicleFixture f;
    Dashboard d(f);
    f.advance(1.0);
    f.world.time().setTimeScale(0.0f);
    const float held = d.sweep();
    f.advance(5.0);
    EXPECT_FLOAT_EQ(d.sweep(), held);
    EXPECT_TRUE(d.isFrontOn());
    f.world.time().setTimeScale(1.0f);
    f.advance(1.1);
    EXPECT_FALSE(d.isFrontOn());
}

TEST(CarComponentsTest, WithOnlyItsLightsItStillBlinks) {
    VehicleFixture f;
    Dashboard d(f, false);
    f.advance(2.1);
    EXPECT_FALSE(d.isFrontOn());
    EXPECT_FALSE(d.isBrakeOn());
}

TEST(CarComponentsTest, ShownAgainItStartsOverAndKeepsBlinking) {
    VehicleFixture f;
    Dashboard d(f);
    f.advance(1.0);
    d.root->setActive(false);  // the garage browses to another car ...
    f.advance(3.0);
    d.root->setActive(true);  // ... and back
    f.frames(1);
    EXPECT_TRUE(d.isFrontOn());
    EXPECT_NEAR(d.sweep(), 0.0f, 0.05f);
    // Over many cycles the sweep stays within its range.
    for (int cycle = 0; cycle < 5; ++cycle) {
        f.advance(2.0);
        EXPECT_GT(d.sweep(), -0.1f) << cycle;
        EXPECT_LT(d.sweep(), 2.1f) << cycle;
    }
    f.advance(0.1);
    EXPECT_FALSE(d.isFrontOn());
}

}  // namespace
}  // namespace velmoro::testing
