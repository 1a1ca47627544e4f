// The settings the player leaves behind: the window's size and fullscreen state come back at
// the next start, and the settings panel, worked from the keyboard, stores the volume, the
// fullscreen choice and the control scheme that the next level drives with.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "run_velmoro.h"

namespace velmoro::testing {
namespace {

// Width and height of a saved picture; 0, 0 when there is none.
std::pair<int, int> pictureSize(const std::string& file) {
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info(file.c_str(), &width, &height, &channels) == 0) return {0, 0};
    return {width, height};
}

class SettingsRun {
  public:
    // A windowed run on a 1280x720 virtual display.
    RunResult window(std::vector<std::string> args) const {
        std::vector<std::string> all = {"-a",          "-s",         "-screen 0 1280x720x24",
                                        velmoroPath(), "--data-dir", data()};
        all.insert(all.end(), args.begin(), args.end());
        // The sanitized build's leak check would count the X and GL libraries' own globals.
        return runProgram("/usr/bin/xvfb-run", all, {{"ASAN_OPTIONS", "detect_leaks=0"}});
    }
    std::string script(const std::string& text) const { return dir.write("run.script", text); }
    std::string data() const { return dir.str() + "/data"; }
    std::string file(const std::string& name) const { return (dir.path() / name).string(); }
    std::string pref(const std::string& key) const {
        const RunResult r = runVelmoro({"prefs", "--data-dir", data(), "get", key});
        return r.exitCode == 0 ? r.out.substr(0, r.out.find('\n')) : "";
    }

    ScratchDir dir;
};

// Opens the settings panel from the garage's Select button with the arrows alone: up to the
// paint above it, and up again to the settings button over it in the top row.
const char* kOpenSettings = R"(wait-scene 1
+0.5 key-down UpArrow
+0.1 key-up UpArrow
+0.1 key-down UpArrow
+0.1 key-up UpArrow
+0.1 key-down Enter
+0.1 key-up Enter
+0.2 expect active Canvas/SettingsPanel
)";

TEST(SettingsRunTest, TheWindowComesBackAsItWasLeftAndTheSettingsPanelSwitchesFullscreen) {
    SettingsRun run;
    ASSERT_EQ(run.window({"--size", "900x600", "--frames", "5"}).exitCode, 0);
    EXPECT_EQ(run.pref("settings.windowWidth"), "900");
    EXPECT_EQ(run.pref("settings.fullscreen"), "0");

    // No size given: the last one. Fullscreen from the panel, seen in the picture at exit.
    const std::string windowed = run.file("windowed.png");
    const std::string full = run.file("full.png");
    const RunResult r = run.window(
        {"--scene", "1", "--screenshot", full, "--script",
         run.script("wait-scene 1\n+0.3 screenshot " + windowed + "\n" + kOpenSettings + R"(
# over to the volume's plus, and down to the fullscreen switch under it
+0.1 key-down RightArrow
+0.1 key-up RightArrow
+0.1 key-down DownArrow
+0.1 key-up DownArrow
+0.1 key-down Enter
+0.1 key-up Enter
+0.5 expect pref settings.fullscreen = 1
expect text Canvas/SettingsPanel/Window/Fullscreen/Label On
)")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(pictureSize(windowed), std::make_pair(900, 600));
    EXPECT_EQ(pictureSize(full), std::make_pair(1280, 720));
    // The windowed size is kept for when the player leaves fullscreen.
    EXPECT_EQ(run.pref("settings.fullscreen"), "1");
    EXPECT_EQ(run.pref("settings.windowWidth"), "900");
    EXPECT_EQ(run.pref("settings.windowHeight"), "600");
}

TEST(SettingsRunTest, TheVolumeAndTheControlSchemeAreKeptAndTheNextLevelDrivesWithThem) {
    SettingsRun run;
    const RunResult r =
        runVelmoro({"--headless", "--data-dir", run.data(), "--scene", "1", "--script",
                    run.script(std::string(kOpenSettings) +
                               R"(expect text Canvas/SettingsPanel/Window/VolumeValue 100%
# the focus starts on the volume's minus
+0.1 key-down Enter
+0.1 key-up Enter
+0.1 key-down Enter
+0.1 key-up Enter
expect text Canvas/SettingsPanel/Window/VolumeValue 80%
expect pref settings.volume = 0.8
# down to the controls: the next scheme twice, the on-screen arrows
+0.1 key-down DownArrow
+0.1 key-up DownArrow
+0.1 key-down DownArrow
+0.1 key-up DownArrow
+0.1 key-down RightArrow
+0.1 key-up RightArrow
+0.1 key-down RightArrow
+0.1 key-up RightArrow
+0.1 key-down Enter
+0.1 key-up Enter
+0.1 key-down Enter
+0.1 key-up Enter
expect text Canvas/SettingsPanel/Window/ControlsValue Arrows
expect pref settings.controls = 2
+0.1 key-down Escape
+0.1 key-up Escape
+0.2 expect inactive Canvas/SettingsPanel
)")});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // The next start drives with the arrows: their panel is the one the level shows.
    const RunResult level = runVelmoro(
        {"--headless", "--data-dir", run.data(), "--scene", "2", "--level", "2", "--script",
         run.script("wait-scene 2\n+0.5 expect active HUD/ControlsUI/ButtonsPanel\n"
                    "expect inactive HUD/ControlsUI/SteeringPanel\n")});
    EXPECT_EQ(level.exitCode, 0) << level.err;
    // The command line still chooses for one run.
    const RunResult given =
        runVelmoro({"--headless", "--data-dir", run.data(), "--scene", "2", "--level", "2",
                    "--controls", "keyboard", "--script",
                    run.script("wait-scene 2\n+0.5 expect active HUD/ControlsUI/SteeringPanel\n")});
    EXPECT_EQ(given.exitCode, 0) << given.err;
    EXPECT_EQ(run.pref("settings.controls"), "2");
}

}  // namespace
}  // namespace velmoro::testing
