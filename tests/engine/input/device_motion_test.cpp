// The browser's motion readings turned into the game's tilt, for each way the screen can face.
#include "engine/input/device_motion.h"

#include <limits>

#include <gtest/gtest.h>

namespace velmoro::engine {
namespace {

constexpr double kG = 9.80665;

TEST(DeviceMotionTest, TiltFollowsTheScreenAsItIsTurned) {
    struct Row {
        const char* what;
        double x, y, z;
        int angle;
        float tilt;
    };
    const Row rows[] = {
        {"flat on a table", 0, 0, kG, 0, 0.0f},
        {"portrait, right edge down", -kG, 0, 0, 0, 1.0f},
        {"portrait, half way left", kG / 2, 0, kG * 0.866, 0, -0.5f},
        // Landscape with the phone's top to the left: the screen's right edge is the phone's
        // bottom.
        {"landscape 90, right edge down", 0, kG, 0, 90, 1.0f},
        {"landscape 90, phone's right edge down moves nothing", -kG, 0, 0, 90, 0.0f},
        {"landscape 270, right edge down", 0, -kG, 0, 270, 1.0f},
        {"landscape -90 is 270", 0, -kG, 0, -90, 1.0f},
        {"upside down", kG, 0, 0, 180, 1.0f},
    };
    for (const Row& row : rows) {
        const auto tilt = tiltFromDeviceMotion(row.x, row.y, row.z, row.angle);
        ASSERT_TRUE(tilt) << row.what;
        EXPECT_NEAR(*tilt, row.tilt, 1e-5f) << row.what;
    }
}

TEST(DeviceMotionTest, NoReadingIsNoTilt) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(tiltFromDeviceMotion(0, 0, 0, 0));  // a desktop browser without a sensor
    EXPECT_FALSE(tiltFromDeviceMotion(nan, 0, kG, 0));
    EXPECT_FALSE(tiltFromDeviceMotion(0, std::numeric_limits<double>::infinity(), 0, 90));
}

}  // namespace
}  // namespace velmoro::engine
