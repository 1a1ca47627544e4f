// The closing-fingers meter beside the garage orbit: what it reads frame by frame.
#include <gtest/gtest.h>

#include "game/cameras/PinchZoom.h"
#include "game/cameras/garageOrbit.h"
#include "tests/game/cameras/cameras_fixture.h"

namespace velmoro {
namespace {

using testing::CamerasFixture;

// The meter reads the previous finger distance minus the current one, so closing is positive.
// While orbiting stays on, a drop to one finger leaves the reading as it was; switching orbiting
// off clears it.
TEST(PinchZoomTest, MeasuresClosingFingersWhileOrbitingAndKeepsTheLastPinch) {
    CamerasFixture f;
    engine::SceneObject& camera = f.world.createObject("Camera");
    auto& orbit = camera.addComponent<garageOrbit>();
    auto& meter = camera.addComponent<PinchZoom>();
    f.frames(1);
    orbit.isDrag(true);

    f.input->pushFingerDown(1, {500.0f, 360.0f});
    f.input->pushFingerDown(2, {700.0f, 360.0f});
    f.frames(1);
    EXPECT_FLOAT_EQ(meter.touchWhell, 0.0f) << "fingers just down: no change of spread";

    f.input->pushFingerMove(2, {650.0f, 360.0f});
    f.frames(1);
    EXPECT_FLOAT_EQ(meter.touchWhell, 50.0f) << "closing by 50 px";

    f.input->pushFingerMove(1, {450.0f, 360.0f});
    f.input->pushFingerMove(2, {750.0f, 360.0f});
    // Both fingers move in one frame, and the distance goes from 150 to 300: 150 - 300 = -150.
    f.frames(1);
    EXPECT_FLOAT_EQ(meter.touchWhell, -150.0f) << "spreading by 150 px";

    // A finger that moves as it lifts still counts in its last frame.
    f.input->pushFingerMove(2, {720.0f, 360.0f});
    // Move and lift are pushed before the same frame, so the distance still goes from 300 to 270
    // and gives 30.
    f.input->pushFingerUp(2);
    f.frames(1);
    EXPECT_FLOAT_EQ(meter.touchWhell, 30.0f);
    f.frames(1);
    ASSERT_EQ(f.input->touchCount(), 1);
    EXPECT_FLOAT_EQ(meter.touchWhell, 30.0f) << "one finger keeps the last pinch";

    orbit.isDrag(false);
    f.frames(1);
    EXPECT_FLOAT_EQ(meter.touchWhell, 0.0f) << "orbiting off";
}

TEST(PinchZoomTest, WithoutAnOrbitBesideItReadsNothing) {
    CamerasFixture f;
    auto& meter = f.world.createObject("Camera").addComponent<PinchZoom>();
    // Starting from a nonzero reading shows that the meter writes 0 without an orbit, rather than
    // just leaving the field alone. The 50 px closing below would otherwise read 50.
    meter.touchWhell = 3.0f;
    f.input->pushFingerDown(1, {500.0f, 360.0f});
    f.input->pushFingerDown(2, {700.0f, 360.0f});
    f.frames(1);
    f.input->pushFingerMove(2, {650.0f, 360.0f});
    f.frames(1);
    EXPECT_FLOAT_EQ(meter.touchWhell, 0.0f);
}

}  // namespace
}  // namespace velmoro
