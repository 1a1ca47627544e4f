// Parsing the command line with CLI11.
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "app/crash_report.h"
#include "engine/core/portability.h"
#include "engine/core/clock.h"
#include "engine/render/window.h"
#include "platform/simulator_options.h"

#ifndef VELMORO_VERSION
#error "VELMORO_VERSION must be defined"
#endif

namespace velmoro {
namespace {

// A number of type T between low and high, written out in full: a value past T's range, a
// fraction where a whole number goes, "nan" and "inf" are refused with a message.
template <class T>
CLI::Validator numberIn(T low, T high) {
    return CLI::Validator(
        [low, high](const std::string& text) -> std::string {
            T value{};
            const char* end = text.data() + text.size();
            const auto [stop, error] = engine::fromChars(text.data(), end, value);
            // Text that is empty or too large for T gets the range message before anything else is
            // looked at, because value then holds no usable number.
            if (text.empty() || error == std::errc::result_out_of_range) {
                return fmt::format("'{}' is out of range ({} to {})", text, low, high);
            }
            // Parsing may stop early without an error: for a whole number, "1.5" stops at the
            // point, so stop differs from end and the text is refused instead of being read as 1.
            if (error != std::errc() || stop != end) {
                return fmt::format("'{}' is not a {}", text,
                                   std::is_integral_v<T> ? "whole number" : "number");
            }
            // This has to come before the bounds test: NaN compares false with both low and high,
            // and would otherwise pass as in range.
            if constexpr (std::is_floating_point_v<T>) {
                if (!std::isfinite(value)) return fmt::format("'{}' is not a finite number", text);
            }
            // Both bounds are allowed values. With --frames, 1 passes and 0 is refused.
            if (value < low || value > high) {
                return fmt::format("{} is out of range ({} to {})", text, low, high);
            }
            // To CLI11 an empty string means the value passed; other text is the error shown to
            // the user.
            return {};
        },
        fmt::format("{} to {}", low, high));
}

template <class T>
CLI::Validator atLeast(T low) {
    return numberIn<T>(low, std::numeric_limits<T>::max());
}

}  // namespace

// Declares the options, lets CLI11 parse, then copies what was given into the result. A set
// exitCode means the caller should print output and error and stop; otherwise options holds the
// run's settings.
ParsedCommandLine parseCommandLine(int argc, const char* const* argv) {
    ParsedCommandLine parsed;
    // CLI11 keeps references to the variables it fills, so options bound straight to o are written
    // during app.parse. parsed and the locals below must therefore outlive that call.
    Options& o = parsed.options;

    CLI::App app{
        "Velmoro: park the car in the finish zone without touching anything, against the clock.",
        "velmoro"};
    app.set_version_flag("--version", std::string("velmoro ") + VELMORO_VERSION);
    // These locals catch values whose field in Options is set only when the option was really
    // given; the copying is done after parsing.
    std::string dataDir;
    std::string contentDir;
    std::int64_t frames = 0;
    std::uint64_t seed = 0;
    std::string script;
    std::string dumpTree;
    std::string clock;
    app.add_option("--data-dir", dataDir,
                   "Where progress and logs are kept (default $XDG_DATA_HOME/velmoro)");
    app.add_option("--content", contentDir,
                   "The content folder to play from (default $VELMORO_CONTENT, else the game's own)");
    app.add_flag("--headless", o.isHeadless,
                 "No window and no sound; frames run on a virtual clock");
    app.add_option("--dt", o.frameSeconds, "Seconds per frame when headless (default 1/60)")
        ->check(numberIn(0.0001, 1.0));
    // The option's pointer is kept because frames alone can't tell "not given" from a value; after
    // parsing, the option itself tests true if it appeared.
    auto* framesOption =
        app.add_option("--frames", frames, "Stop after N frames")->check(atLeast<std::int64_t>(1));
    auto* sceneOption = app.add_option("--scene", o.scene, "Start at this build index instead of 0")
                            ->check(atLeast(0));
    bool isIntroSkipped = false;
    app.add_flag("--skip-intro", isIntroSkipped, "Start at the main menu, as --scene 1 does")
        ->excludes(sceneOption);
    app.add_option("--clock", clock, "The local date and time to start with, YYYY-MM-DDTHH:MM:SS")
        ->check([](const std::string& text) {
            return engine::parseIsoLocal(text) ? std::string() : "expected YYYY-MM-DDTHH:MM:SS";
        });
    auto* seedOption = app.add_option("--seed", seed, "Seed of the random source")
                           ->check(atLeast<std::uint64_t>(0));
    app.add_option("--script", script, "Play the actions of this script file")
        ->check(CLI::ExistingFile);
    app.add_option("--dump-tree", dumpTree, "At exit, write the live object tree as JSON to FILE");
    bool isWindowed = false;
    std::string size;
    std::string screenshot;
    app.add_flag("--fullscreen", o.isFullscreen, "Start in fullscreen (F11 or Alt+Enter switches)");
    // Naming an option in excludes works only once it has been added, so --fullscreen has to be
    // declared first; CLI11 throws otherwise, here outside the try below.
    app.add_flag("--windowed", isWindowed, "Start in a window (the default)")->excludes("--fullscreen");
    app.add_option("--size", size, "The window's size, WxH (default 1280x720)")
        ->check([](const std::string& text) {
            return engine::parseWindowSize(text) ? std::string() : "expected WxH, such as 1280x720";
        });
    app.add_option("--screenshot", screenshot, "At exit, save the last frame as a PNG to FILE");
    int level = 0;
    int car = 0;
    std::string levelFile;
    std::string controls = "keyboard";
    auto* levelOption =
        app.add_option("--level", level, "The level to play (with --scene 2), from 1")->check(atLeast(1));
    auto* carOption =
        app.add_option("--car", car, "The car to drive (with --scene 2), from 0")->check(atLeast(0));
    app.add_option("--level-file", levelFile, "Play this level file in place of the level's template")
        ->check(CLI::ExistingFile);
    auto* controlsOption =
        app.add_option("--controls", controls,
                       "keyboard: arrows/WASD and Space drive; device: the on-screen controls and "
                       "tilt, as on a phone (default: the settings panel's choice)")
            ->check(CLI::IsMember({"keyboard", "device"}));
    // Turns a parser that throws into a CLI11 check. The parsed result is dropped, as only the
    // text is kept in the options; exceptions of other types pass through.
    const auto checked = [](auto parse) {
        return [parse](const std::string& text) {
            try {
                parse(text);
                return std::string();
            } catch (const platform::SimulatorOptionError& e) {
                return std::string(e.what());
            }
        };
    };
    app.add_option("--ads", o.ads,
                   "How the simulated ad networks answer, e.g. display=fill,video=nofill or all=error "
                   "(default: everything fills)")
        ->check(checked(platform::parseAdsOption));
    std::string installedApps;
    auto* appsOption =
        app.add_option("--installed-apps", installedApps,
                       "Package ids of the apps the simulated phone has, comma-separated")
            ->check(checked(platform::parseInstalledApps));

    app.add_flag("--benchmark", o.isBenchmark,
                 "Drive a fixed course through a level and print frame times, CPU time per "
                 "phase and peak memory (progress is kept apart unless --data-dir is given)")
        ->excludes("--script")
        ->excludes(sceneOption)
        ->excludes("--skip-intro");
    std::string crash;
    // With no description and an empty group, the option works but is left out of the help.
    app.add_option("--crash", crash)
        ->check(CLI::IsMember(std::vector<std::string>(std::begin(kCrashKinds), std::end(kCrashKinds))))
        ->group("");

    CLI::App* prefs =
        app.add_subcommand("prefs",
                           "Inspect and edit the stored progress: "
                           "list | get KEY | set KEY int|float|string VALUE | delete KEY");
    // From the first word it doesn't know, the subcommand stops parsing and leaves the rest
    // untouched in remaining(). In "prefs set KEY int -5" the -5 is thus not mistaken for an
    // option, but --data-dir has to come before "set".
    prefs->prefix_command();
    std::string prefsDataDir;
    prefs->add_option("--data-dir", prefsDataDir, "Where progress is kept");

    // CLI11's help and version requests are themselves ParseErrors, so their handlers must precede
    // the general one, or --help would end with exit code 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        parsed.exitCode = 0;
        parsed.output = app.help();
        return parsed;
    } catch (const CLI::CallForVersion&) {
        parsed.exitCode = 0;
        parsed.output = app.version() + "\n";
        return parsed;
    } catch (const CLI::ParseError& e) {
        parsed.exitCode = 2;
        parsed.error = fmt::format("velmoro: {}\nRun velmoro --help for the options.\n", e.what());
        return parsed;
    }

    if (!dataDir.empty()) o.dataDir = dataDir;
    // Copied second, so the folder given after "prefs" wins: "--data-dir a prefs --data-dir b
    // list" uses b.
    if (!prefsDataDir.empty()) o.dataDir = prefsDataDir;
    if (!contentDir.empty()) o.contentDir = contentDir;
    if (*framesOption) o.frames = frames;
    if (isIntroSkipped) o.scene = 1;
    if (*seedOption) o.seed = seed;
    if (!script.empty()) o.script = script;
    if (!dumpTree.empty()) o.dumpTree = dumpTree;
    if (!clock.empty()) o.clock = clock;
    // Tested by presence, not by content, so an empty list that passes the check still counts as
    // given.
    if (*appsOption) o.installedApps = installedApps;
    if (!crash.empty()) o.crashOnPurpose = crash;
    // A size that was given has already passed the same parser, so 800x600 arrives here as width
    // 800 and height 600. Without one, the width and height in Options stay as they are.
    if (const auto parsedSize = engine::parseWindowSize(size)) {
        o.windowWidth = parsedSize->width;
        o.windowHeight = parsedSize->height;
        o.isWindowSizeGiven = true;
    }
    // --windowed leaves isFullscreen false, just as giving neither flag does; this field tells the
    // two cases apart.
    o.isWindowModeGiven = o.isFullscreen || isWindowed;
    if (!screenshot.empty()) o.screenshot = screenshot;
    if (*levelOption) o.level = level;
    if (*carOption) o.car = car;
    if (!levelFile.empty()) o.levelFile = levelFile;
    // controls starts as "keyboard", so this is false both by default and for an explicit
    // --controls keyboard; isControlsGiven separates them.
    o.isDeviceControls = controls == "device";
    o.isControlsGiven = controlsOption->count() > 0;
    if (prefs->parsed()) {
        o.isPrefsCommand = true;
        o.prefsArgs = prefs->remaining();
    }
    return parsed;
}

}  // namespace velmoro
