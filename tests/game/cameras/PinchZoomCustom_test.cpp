// The spreading-fingers meter beside the garage orbit: what it reads frame by frame.
#include <gtest/gtest.h>

#include "game/cameras/PinchZoomCustom.h"
#include "game/cameras/garageOrbit.h"
#include "tests/game/cameras/cameras_fixture.h"

namespace velmoro {
namespace {

using testing::CamerasFixture;

// The meter reads the finger distance of this frame minus that of the frame before, so spreading
// is positive, and it reads 0 unless the orbit beside it is dragging and two fingers are down.
TEST(PinchZoomCustomTest, MeasuresSpreadingFingersOnlyWhileTwoAreDownAndOrbiting) {
    CamerasFixture f;
    engine::SceneObject& camera = f.world.createObject("Camera");
    auto& orbit = camera.addComponent<garageOrbit>();
    auto& meter = camera.addComponent<PinchZoomCustom>();
    f.frames(1);

    f.input->pushFingerDown(1, {500.0f, 360.0f});
    f.input->pushFingerDown(2, {700.0f, 360.0f});
    f.frames(1);
    f.input->pushFingerMove(2, {800.0f, 360.0f});
    f.frames(1);
    EXPECT_FLOAT_EQ(meter.touchWhell, 0.0f) << "orbiting off";

    orbit.isDrag(true);
    // The distance goes from 300 to 400, so the 100 excludes the earlier spread from 200 to 300
    // made while orbiting was off.
    f.input->pushFingerMove(2, {900.0f, 360.0f});
    f.frames(1);
    EXPECT_FLOAT_EQ(meter.touchWhell, 100.0f) << "spreading by 100 px";

    f.input->pushFingerMove(1, {550.0f, 360.0f});
    f.frames(1);
    EXPECT_FLOAT_EQ(meter.touchWhell, -50.0f) << "closing by 50 px";

    f.input->pushFingerUp(2);
    // The lifted finger leaves the touch count only after its last frame, hence two frames.
    f.frames(2);
    ASSERT_EQ(f.input->touchCount(), 1);
    EXPECT_FLOAT_EQ(meter.touchWhell, 0.0f) << "one finger: back to 0 at once";
}

}  // namespace
}  // namespace velmoro
