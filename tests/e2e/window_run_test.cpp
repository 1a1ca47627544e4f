// The game in a real window, on a virtual display: it draws, and the last frame can be saved.
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "run_velmoro.h"

namespace velmoro::testing {
namespace {

TEST(WindowRunTest, OpensAWindowDrawsTheFirstSceneAndSavesItsLastFrame) {
    ScratchDir dir;
    const std::string shot = (dir.path() / "last.png").string();
    // The sanitized build's leak check would count the X and GL libraries' own globals.
    const RunResult r =
        runProgram("/usr/bin/xvfb-run",
                   {"-a", "-s", "-screen 0 1280x720x24", velmoroPath(), "--frames", "30",
                    "--data-dir", dir.str(), "--screenshot", shot},
                   {{"ASAN_OPTIONS", "detect_leaks=0"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = stbi_load(shot.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << "no picture saved at " << shot;
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    // Not one flat colour: the scene has a sky, a floor and things on it.
    long distinct = 0;
    for (int i = 3; i < width * height * 3; i += 3 * 97) {
        if (pixels[i] != pixels[0] || pixels[i + 1] != pixels[1] || pixels[i + 2] != pixels[2]) {
            ++distinct;
        }
    }
    stbi_image_free(pixels);
    EXPECT_GT(distinct, 100);
}

}  // namespace
}  // namespace velmoro::testing
