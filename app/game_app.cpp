// The game's start-up and main loop.
#include "app/game_app.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <random>

#include <SDL.h>
#include <fmt/format.h>
#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

#include "app/benchmark_run.h"
#include "app/content_dir.h"
#include "app/crash_report.h"
#include "app/host.h"
#include "app/prefs_command.h"
#include "engine/audio/openal_output.h"
#include "engine/core/errors.h"
#include "engine/core/world.h"
#include "engine/render/window.h"
#include "engine/prefs/data_dir.h"
#include "engine/prefs/sqlite_store.h"
#include "engine/scene/content_library.h"
#include "engine/scene/tree_dump.h"
#include "engine/script/script_runner.h"
#include "game/level/GameManager.h"
#include "game/menu/MainMenu.h"
#include "game/settings/game_settings.h"
#include "game/settings/window_settings.h"
#include "game/world/game_world.h"

#ifndef VELMORO_CONTENT_DIR
#error "VELMORO_CONTENT_DIR must name the build tree's content folder"
#endif

namespace velmoro {
namespace {

constexpr std::uint64_t kHeadlessSeed = 1;
constexpr int kGameplayScene = 2;
// The logs of the runs before this one kept beside velmoro.log (velmoro.log.1 is the last).
constexpr int kKeptLogs = 3;

struct Store {
    std::unique_ptr<engine::SqlitePreferenceStore> store;
    std::optional<std::string> notice;
    std::string lostSummary;
};

constexpr std::string_view kSaveNoticeKey = "progress-save";
constexpr double kDamageNoticeSeconds = 20.0;

// Keeps the player told while progress cannot be saved, in every scene, and the log told when
// saving works again.
class StoreNotices final : public engine::Subsystem {
  public:
    StoreNotices(engine::SqlitePreferenceStore& store, engine::NoticeOverlay& overlay)
        : store_(store), overlay_(overlay) {}

    void input(engine::World& world) override {
        const bool isFailing = store_.isFailing();
        const bool isDiskFull = store_.isDiskFull();
        if (isFailing == wasFailing_ && isDiskFull == wasDiskFull_) return;
        if (!isFailing) {
            overlay_.hide(kSaveNoticeKey);
            world.log().info("progress is saved again");
        } else {
            overlay_.show(kSaveNoticeKey, isDiskFull ? "Progress can't be saved: the disk is full"
                                                     : "Progress can't be saved right now");
        }
        wasFailing_ = isFailing;
        wasDiskFull_ = isDiskFull;
    }

  private:
    engine::SqlitePreferenceStore& store_;
    engine::NoticeOverlay& overlay_;
    bool wasFailing_ = false;
    bool wasDiskFull_ = false;
};

int writeTreeDump(const engine::World& world, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << engine::dumpTreeJson(world) << '\n';
    if (!out) {
        std::cerr << fmt::format("velmoro: cannot write the tree dump to {}\n", path);
        return engine::kExitUsage;
    }
    return engine::kExitDone;
}

// Sends the store's write failures to the game's log while the world lives, and back to stderr
// after it, for the store's last write when it closes.
class StoreErrorsToLog {
  public:
    StoreErrorsToLog(engine::SqlitePreferenceStore& store, engine::Log& log) : store_(store) {
        store_.setErrorHandler([&log](std::string_view message) { log.error(message); });
    }
    ~StoreErrorsToLog() {
        store_.setErrorHandler(
            [](std::string_view message) { std::cerr << "velmoro: " << message << '\n'; });
    }
    StoreErrorsToLog(const StoreErrorsToLog&) = delete;
    StoreErrorsToLog& operator=(const StoreErrorsToLog&) = delete;

  private:
    engine::SqlitePreferenceStore& store_;
};

// The start fills some megabytes of fresh heap. Taken in huge pages, that is a few page faults
// where small pages took thousands, which were most of what the headless start spent in the
// kernel. The reserve is virtual until used; the heap keeps it once freed.
void reserveHeapInHugePages() {
#if defined(__GLIBC__)
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    constexpr std::size_t kReserve = std::size_t{24} << 20;
    constexpr int kDefaultMmapThreshold = 128 * 1024;
    // From the heap itself, not a mapping of its own; and not handed back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kReserve + kHugePage));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kReserve));
    if (void* block = std::malloc(kReserve)) {
        const auto first = reinterpret_cast<std::uintptr_t>(block);
        const std::uintptr_t start = (first + kHugePage - 1) & ~(kHugePage - 1);
        const std::uintptr_t end = (first + kReserve) & ~(kHugePage - 1);
        if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
        std::free(block);
    }
    // Large blocks get mappings of their own again, as by default.
    mallopt(M_MMAP_THRESHOLD, kDefaultMmapThreshold);
#endif
}

// The run's world. It is ended when the run is (its objects destroyed, with every callback,
// and its subsystems gone), but never freed: the process's exit takes its memory back at once.
// Held here, where leak checks see it.
engine::World* runWorld = nullptr;

// Ends the run's world where a world of the run's own would be destroyed.
class WorldEnd {
  public:
    explicit WorldEnd(engine::World& world) : world_(world) {}
    ~WorldEnd() { world_.end(); }
    WorldEnd(const WorldEnd&) = delete;
    WorldEnd& operator=(const WorldEnd&) = delete;

  private:
    engine::World& world_;
};

// What the start reads from the content folder: the component classes, the headless world's
// parts and the scene list. It is read on a thread of its own while the main thread opens the
// store and the log (where there are no threads, in the browser, when it is first needed), and
// each failure is thrown where the start meets it, as if it had been read there.
struct StartReads {
    std::unique_ptr<engine::ComponentRegistry> registry;
    std::optional<GameWorldParts> headless;
    std::exception_ptr headlessError;
    std::unique_ptr<engine::ContentLibrary> content;
    std::exception_ptr contentError;
};

// The scene the run starts in.
int firstScene(const Options& options) {
    return options.isBenchmark ? kGameplayScene : options.scene;
}

std::future<StartReads> readAtStart(const std::filesystem::path& contentDir, bool isHeadless,
                                    int scene) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    constexpr auto kLaunch = std::launch::deferred;
#else
    constexpr auto kLaunch = std::launch::async;
#endif
    return std::async(kLaunch, [contentDir, isHeadless, scene] {
        StartReads reads;
        reads.registry = std::make_unique<engine::ComponentRegistry>();
        // The first scene's file and its templates are the longest read, on a thread of their
        // own: it starts first. The library reads the registry only at loads, so the classes
        // are listed meanwhile.
        try {
            reads.content = std::make_unique<engine::ContentLibrary>(contentDir, *reads.registry);
            reads.content->readAhead(scene);
        } catch (...) {
            reads.contentError = std::current_exception();
        }
        registerGameComponents(*reads.registry);
        if (isHeadless) {
            try {
                reads.headless = headlessParts(contentDir);
            } catch (...) {
                reads.headlessError = std::current_exception();
            }
        }
        return reads;
    });
}

// One run of the game: start() up to the first frame, then frame() once a frame (the host's
// loop calls it: app/host.h), then end(). It holds what the run needs between the frames: in
// the browser the frames come after the program's main has returned.
class GameRun final : public FrameRun {
  public:
    GameRun(const Options& options, std::filesystem::path contentDir, std::filesystem::path dataDir,
            Store opened, std::future<StartReads> read, std::unique_ptr<ScratchDataDir> scratch)
        : options_(options),
          contentDir_(std::move(contentDir)),
          dataDir_(std::move(dataDir)),
          read_(std::move(read)),
          opened_(std::move(opened)),
          scratch_(std::move(scratch)) {}

    // Everything before the first frame; an exit code when the run cannot start.
    std::optional<int> start();
    bool frame() override;
    std::optional<FramePace> pace() const override;
    int end() override;

  private:
    // Bad scene data ends the run; a player at a window (not a scripted or counted run, which
    // nobody watches) is shown why in a dialog too.
    int sceneDataFailed(std::string_view message) const;

    const Options options_;
    const std::filesystem::path contentDir_;
    const std::filesystem::path dataDir_;
    std::future<StartReads> read_;
    Store opened_;
    // A benchmark plays on a progress of its own, unless told where.
    std::unique_ptr<ScratchDataDir> scratch_;
    // The window (and its GL context) outlives the world, whose renderer and painter free their
    // GL objects when the world ends.
    std::unique_ptr<engine::Window> window_;
    std::optional<WorldEnd> worldEnd_;
    std::optional<StoreErrorsToLog> storeErrors_;
    // The component classes, which the content and the world's objects refer to.
    std::unique_ptr<engine::ComponentRegistry> registry_;
    std::unique_ptr<engine::ContentLibrary> content_;
    engine::ScriptRunner* script_ = nullptr;
    engine::RenderSystem* render_ = nullptr;
    engine::InputSystem* input_ = nullptr;
    std::optional<WindowSettings> windowSettings_;
    std::optional<HostBridge> host_;
    std::optional<BenchmarkRun> benchmark_;

    using Clock = std::chrono::steady_clock;
    // The last frame's end of update, from which a window's next frame is timed.
    Clock::time_point last_;
    std::optional<FramePace> pace_;
    // The start of the last frame run, whose length the benchmark counts up to the next call:
    // the wait for the next frame is part of it, as the player sees it.
    std::optional<Clock::time_point> lastFrameStart_;
    std::int64_t frame_ = 0;
};

int GameRun::sceneDataFailed(std::string_view message) const {
    std::cerr << "velmoro: " << message << '\n';
    if (window_ && !options_.script && !options_.frames) {
        const std::string text(message);
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Velmoro cannot start this game",
                                 text.c_str(), window_->handle());
    }
    return engine::kExitUsage;
}

std::optional<int> GameRun::start() {
    const Options& options = options_;
    const std::filesystem::path& contentDir = contentDir_;
    const std::filesystem::path& dataDir = dataDir_;
    Store& opened = opened_;
    runWorld = new engine::World;
    engine::World& world = *runWorld;
    worldEnd_.emplace(world);
    engine::Log& log = world.log();
    log.openFreshFile((dataDir / "velmoro.log").string(), kKeptLogs);
    log.setLineListener(keepLogLineForCrashReport);
    if (const auto report = takeUntoldCrashReport(dataDir)) {
        log.warning("the last run crashed; its report is " + report->string());
    }
    if (opened.notice) log.warning(*opened.notice);
    log.info("content from " + contentDir.string());
    storeErrors_.emplace(*opened.store, log);
    world.setPrefs(opened.store.get());

    if (options.clock) {
        if (const auto start = engine::fromLocal(*engine::parseIsoLocal(*options.clock))) {
            world.clock().set(*start);
        }
    }
    // Headless runs repeat exactly unless a seed is given; a window gets a fresh game each time.
    world.random().seed(
        options.seed.value_or(options.isHeadless ? kHeadlessSeed : std::random_device{}()));

    StartReads reads = read_.get();

    // The sound device opens while the window does.
    std::future<engine::OpenAlOutput::OpenedDevice> sound;
    if (!options.isHeadless) sound = engine::OpenAlOutput::openDeviceInBackground();
    if (!options.isHeadless) {
        try {
            // The window opens as the last run left it, unless the command line says otherwise.
            const StoredWindow stored = storedWindow(*opened.store);
            engine::WindowOptions w;
            w.size = {options.windowWidth, options.windowHeight};
            if (!options.isWindowSizeGiven && stored.size) w.size = *stored.size;
            w.isFullscreen = options.isWindowModeGiven ? options.isFullscreen : stored.isFullscreen;
            window_ = std::make_unique<engine::Window>(w);
            if (stored.position) window_->placeAt(*stored.position);
        } catch (const engine::WindowError& e) {
            std::cerr << "velmoro: " << e.what() << '\n';
            return engine::kExitUsage;
        }
    }
    registry_ = std::move(reads.registry);
    GameWorldParts parts;
    try {
        // The screenshot at exit is taken after the last swap: the picture must outlive it.
        if (window_) {
            parts = windowParts(contentDir, *window_,
                                {.isPictureKept = options.screenshot.has_value()});
        } else {
            if (reads.headlessError) std::rethrow_exception(reads.headlessError);
            parts = std::move(*reads.headless);
        }
    } catch (const std::runtime_error& e) {
        std::cerr << "velmoro: " << e.what() << '\n';
        return engine::kExitUsage;
    }

    try {
        if (reads.contentError) std::rethrow_exception(reads.contentError);
        content_ = std::move(reads.content);
    } catch (const engine::SceneDataError& e) {
        return sceneDataFailed(e.what());
    }
    addHostContent(*content_);
    world.setSceneSource(content_.get());

    // The choices a menu would have made before the first scene.
    if (options.level) MainMenu::_current_level = *options.level;
    if (options.isBenchmark) MainMenu::_current_level = options.level.value_or(kBenchmarkLevel);
    if (options.car) MainMenu::_current_vehicle = *options.car;
    if (options.isControlsGiven) {
        GameManager::isDesktopMode = !options.isDeviceControls;
    } else {
        applyControls(storedControls(*opened.store));
    }

    if (options.script || options.isBenchmark) {
        try {
            auto runner =
                options.isBenchmark
                    ? std::make_unique<engine::ScriptRunner>(
                          engine::parseScript(benchmarkDriveScript(), "the benchmark's drive"),
                          "the benchmark's drive")
                    : std::make_unique<engine::ScriptRunner>(
                          engine::readScriptFile(*options.script), *options.script);
            addGameScriptActions(*runner);
            runner->validate();
            script_ = runner.get();
            parts.script = std::move(runner);
        } catch (const engine::ScriptError& e) {
            std::cerr << "velmoro: " << e.what() << '\n';
            return engine::kExitUsage;
        }
    }

    if (!options.ads.empty()) parts.services.ads = platform::parseAdsOption(options.ads);
    // A full-screen ad would cover the end of the benchmark's drive.
    if (options.isBenchmark && options.ads.empty()) {
        parts.services.ads = platform::parseAdsOption("all=nofill");
    }
    if (options.installedApps) {
        parts.services.installedApps = platform::parseInstalledApps(*options.installedApps);
    }
    parts.services.analyticsFile = dataDir / "analytics.jsonl";
    parts.services.canOpenUrls = !options.isHeadless;

    if (sound.valid()) {
        engine::OpenAlOutput::OpenedDevice device = sound.get();
        parts.sound = std::move(device.output);
        if (!parts.sound) log.info("no sound device (" + device.whyNot + "); playing silent");
    }
    const GameSubsystems added = addGameSubsystems(world, std::move(parts));
    world.addSubsystem(std::make_unique<StoreNotices>(*opened.store, *added.notices));
    if (!opened.lostSummary.empty()) {
        added.notices->show("progress-damaged",
                            "Saved progress was damaged; lost: " + opened.lostSummary,
                            kDamageNoticeSeconds);
    }
    render_ = added.render;
    input_ = added.input;
    added.audio->setVolume(storedVolume(*opened.store));
    if (window_) windowSettings_.emplace(*opened.store, *window_);
    if (window_) host_.emplace(world, *input_, *opened.store);
    if (options.isBenchmark) {
        benchmark_.emplace(added);
        world.setProfiler(&benchmark_->profiler());
    }

    // A level author's file is read once every service its fields need is there.
    if (options.levelFile) {
        const int level = options.level.value_or(std::max(1, MainMenu::_current_level));
        try {
            content_->overrideTemplate(world, "levels/level" + std::to_string(level),
                                       *options.levelFile);
        } catch (const engine::SceneDataError& e) {
            return sceneDataFailed(e.what());
        }
    }
    try {
        world.loadSceneNow(firstScene(options));
    } catch (const engine::SceneDataError& e) {
        return sceneDataFailed(e.what());
    }

    if (options.crashOnPurpose) {
        log.info("crashing on purpose: " + *options.crashOnPurpose);
        crashOnPurpose(*options.crashOnPurpose);
    }
    last_ = Clock::now();
    return std::nullopt;
}

bool GameRun::frame() {
    engine::World& world = *runWorld;
    const Clock::time_point frameStart = Clock::now();
    if (benchmark_ && lastFrameStart_) benchmark_->addFrame(frameStart - *lastFrameStart_);
    lastFrameStart_.reset();
    if (world.isQuitRequested()) return false;
    if (options_.frames && frame_ >= *options_.frames) return false;
    // With a script and no frame count, the run ends after the script's last line.
    if (script_ != nullptr && !options_.frames && script_->isFinished()) return false;
    if (window_) {
        if (!window_->pollEvents(*input_)) return false;
        windowSettings_->frame();
        if (const auto focus = window_->takeFocusChange()) world.notifyFocus(*focus);
        if (window_->takeScreenshotRequest()) {
            render_->requestScreenshot(engine::nextScreenshotPath(dataDir_));
        }
        // A window plays in real time: each frame is as long as the last one took. The
        // benchmark's frames are all 1/60 s, so that its drive plays the same at any speed.
        const Clock::time_point now = Clock::now();
        world.frame(benchmark_ ? static_cast<float>(options_.frameSeconds)
                               : std::chrono::duration<float>(now - last_).count());
        last_ = now;
        const double swapStart = benchmark_ ? engine::PhaseProfiler::threadCpuSeconds() : 0.0;
        window_->swap();
        if (benchmark_) {
            benchmark_->profiler().charge(engine::PhaseProfiler::Phase::Render,
                                          engine::PhaseProfiler::threadCpuSeconds() - swapStart);
        }
        pace_ = FramePace{world.targetFrameRate(), now};
    } else {
        world.frame(static_cast<float>(options_.frameSeconds));
    }
    lastFrameStart_ = frameStart;
    ++frame_;
    return true;
}

std::optional<FramePace> GameRun::pace() const {
    return pace_;
}

int GameRun::end() {
    engine::World& world = *runWorld;
    world.setProfiler(nullptr);
    if (benchmark_) benchmark_->print(std::cout, MainMenu::_current_level, options_.isHeadless);

    if (windowSettings_) windowSettings_->store();
    int exitCode = engine::kExitDone;
    if (world.fatalError()) {
        exitCode = sceneDataFailed(*world.fatalError());
    } else if (script_ != nullptr && script_->exitCode()) {
        exitCode = *script_->exitCode();
        if (exitCode != engine::kExitDone) std::cerr << "velmoro: " << script_->message() << '\n';
    }
    if (options_.screenshot) {
        try {
            render_->screenshot(*options_.screenshot);
        } catch (const engine::ScreenshotError& e) {
            std::cerr << "velmoro: " << e.what() << '\n';
            if (exitCode == engine::kExitDone) exitCode = engine::kExitUsage;
        }
    }
    if (options_.dumpTree) {
        const int dumpCode = writeTreeDump(world, *options_.dumpTree);
        if (exitCode == engine::kExitDone) exitCode = dumpCode;
    }
    // Nothing draws after the world: the process's exit takes the window back fastest.
    if (window_) window_->leaveToProcessExit();
    return exitCode;
}

}  // namespace

int runApp(const Options& options) {
    if (!options.isPrefsCommand && !options.isHeadless && !hasDisplay()) {
        std::cerr << "velmoro: there is no display to open a window on.\n"
                     "Run it on a desktop with a display, or without a window: velmoro --headless\n";
        return engine::kExitUsage;
    }

    std::filesystem::path contentDir;
    std::future<StartReads> read;
    if (!options.isPrefsCommand) {
        reserveHeapInHugePages();
        try {
            const char* fromEnvironment = std::getenv("VELMORO_CONTENT");
            contentDir = findContentDir(
                {options.contentDir,
                 fromEnvironment != nullptr ? std::optional<std::string>(fromEnvironment) : std::nullopt,
                 executableDir(), VELMORO_CONTENT_DIR});
        } catch (const ContentDirError& e) {
            std::cerr << "velmoro: " << e.what() << '\n';
            return engine::kExitUsage;
        }
        read = readAtStart(contentDir, options.isHeadless, firstScene(options));
    }

    std::filesystem::path dataDir;
    Store opened;
    // A benchmark plays on a progress of its own, unless told where.
    std::unique_ptr<ScratchDataDir> scratch;
    try {
        if (options.isBenchmark && !options.dataDir) scratch = std::make_unique<ScratchDataDir>();
        dataDir = scratch ? scratch->path() : engine::resolveDataDir(options.dataDir);
        setCrashReportDir(dataDir);
        auto result = engine::SqlitePreferenceStore::open(dataDir / "prefs.db");
        opened.store = std::move(result.store);
        opened.notice = std::move(result.notice);
        opened.lostSummary = std::move(result.lostSummary);
    } catch (const std::runtime_error& e) {
        std::cerr << "velmoro: " << e.what() << '\n';
        return engine::kExitUsage;
    }

    if (options.isPrefsCommand) {
        if (opened.notice) std::cerr << "velmoro: " << *opened.notice << '\n';
        // A change that did not reach the disk is a failed command, whatever it printed.
        bool hasWriteFailed = false;
        opened.store->setErrorHandler([&hasWriteFailed](std::string_view message) {
            std::cerr << "velmoro: " << message << '\n';
            hasWriteFailed = true;
        });
        const int code = runPrefsCommand(*opened.store, options.prefsArgs, std::cout, std::cerr);
        opened.store->setErrorHandler(
            [](std::string_view message) { std::cerr << "velmoro: " << message << '\n'; });
        return hasWriteFailed && code == 0 ? 1 : code;
    }
    auto run = std::make_unique<GameRun>(options, std::move(contentDir), std::move(dataDir),
                                         std::move(opened), std::move(read), std::move(scratch));
    if (const auto failed = run->start()) return *failed;
    return runFrames(std::move(run));
}

}  // namespace velmoro
