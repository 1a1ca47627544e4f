// The command line of the velmoro executable.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmoro {

struct Options {
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> contentDir;  // found by findContentDir when not given
    bool isHeadless = false;
    double frameSeconds = 1.0 / 60.0;  // headless frame time
    std::optional<std::int64_t> frames;
    int scene = 0;
    std::optional<std::string> clock;  // YYYY-MM-DDTHH:MM:SS, local
    std::optional<std::uint64_t> seed;
    std::optional<std::string> script;
    std::optional<std::string> dumpTree;
    // The window: fullscreen or not, its size, and a screenshot of the last frame at exit.
    bool isFullscreen = false;
    int windowWidth = 1280;
    int windowHeight = 720;
    // Whether the command line chose these; otherwise the window opens as the last run left it.
    bool isWindowSizeGiven = false;
    bool isWindowModeGiven = false;
    std::optional<std::string> screenshot;
    // Development shortcuts into a level: the level and car a menu would have chosen, a level
    // author's file played in place of that level's template, and how the car is driven.
    std::optional<int> level;
    std::optional<int> car;
    std::optional<std::filesystem::path> levelFile;
    bool isDeviceControls = false;  // on-screen controls and tilt, as on a phone
    bool isControlsGiven = false;   // otherwise the settings panel's stored choice
    // The simulated ad networks' answers and the apps the simulated phone has.
    std::string ads;
    std::optional<std::string> installedApps;
    // A hidden debug option: crash this way (see kCrashKinds) once the first scene is up.
    std::optional<std::string> crashOnPurpose;

    // A fixed drive through a shipped level (the one given with --level, or the first), timed.
    bool isBenchmark = false;

    // `velmoro prefs ...`: the words after the subcommand's own options.
    bool isPrefsCommand = false;
    std::vector<std::string> prefsArgs;
};

// Either the options, or an exit code with what to print (help, version or a usage error).
struct ParsedCommandLine {
    Options options;
    std::optional<int> exitCode;
    std::string output;  // for stdout (help, version)
    std::string error;   // for stderr
};

ParsedCommandLine parseCommandLine(int argc, const char* const* argv);

}  // namespace velmoro
