// The shared headless world for game tests: every subsystem the app adds, in the app's order,
// an in-memory preference store, the game's real content/ folder and the component classes of
// the engine and of the game's folders, with helpers to step frames, advance time and run a
// script text as the app's --script does.
//
// Link: velmoro_game velmoro_prefs.
//
// Every class-wide field the game keeps is set back to its value at the launch of the app,
// so that one test's level does not leak into the next.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/world.h"
#include "engine/prefs/memory_store.h"
#include "engine/scene/content_library.h"
#include "engine/script/script.h"
#include "engine/script/script_runner.h"
#include "game/ads/_ads_manager.h"
#include "game/level/GameManager.h"
#include "game/menu/MainMenu.h"
#include "game/world/game_world.h"
#include "tests/platform/platform_fixture.h"

namespace velmoro::testing {

// Holds the place of the app's ScriptRunner in the subsystem order (first in the input
// phase), so that a test can hand it a script at any time.
class ScriptSlot final : public engine::Subsystem {
  public:
    void set(std::unique_ptr<engine::ScriptRunner> runner) { runner_ = std::move(runner); }
    engine::ScriptRunner* runner() const { return runner_.get(); }
    void input(engine::World& world) override {
        if (runner_) runner_->input(world);
    }

  private:
    std::unique_ptr<engine::ScriptRunner> runner_;
};

// How a script run ended: its exit code (0 done) and, for a failure, the message.
struct ScriptResult {
    int exitCode = engine::kExitDone;
    std::string message;
};

// Sets every class-wide field of the game back to its value at the launch of the app.
inline void resetGameStatics() {
    MainMenu::_current_level = 0;
    MainMenu::_current_vehicle = 0;
    MainMenu::isMusic = true;
    MainMenu::instance = nullptr;
    GameManager::_instance = nullptr;
    GameManager::control_type = GameManager::Control::IsSteering;
    GameManager::accelerate = false;
    GameManager::brake = false;
    GameManager::gear = true;
    GameManager::isPauseAD = true;
    GameManager::isDesktopMode = true;
    _ads_manager::instance = nullptr;
    _ads_manager::isOnLastExitBannerAvailable = false;
    _ads_manager::lastBannerType = platform::AdSize::Banner;
    _ads_manager::lastBannerPosition = platform::AdPosition::Top;
}

class GameWorldFixture {
  public:
    static constexpr float kFrame = 1.0f / 60.0f;

    // config: the simulated networks' answers (platform::testing::withAds("...")).
    explicit GameWorldFixture(platform::SimulatorConfig config = {})
        : contentDir(VELMORO_TEST_CONTENT_DIR), content(contentDir, registry) {
        resetGameStatics();
        registerGameComponents(registry);

        world.setPrefs(&prefs);
        world.log().setEchoToStderr(false);
        world.log().setRecording(true);
        world.random().seed(1);
        world.setSceneSource(&content);

        GameWorldParts parts = headlessParts(contentDir);
        parts.script = std::make_unique<ScriptSlot>();
        parts.services = std::move(config);
        parts.services.analyticsFile = scratch.path / "analytics.jsonl";
        const GameSubsystems added = addGameSubsystems(world, std::move(parts));
        render = added.render;
        script = static_cast<ScriptSlot*>(added.script);
        input = added.input;
        events = added.events;
        ui = added.ui;
        services = added.services;
        device = services->simulator();
        physics = added.physics;
        audio = added.audio;
    }
    ~GameWorldFixture() { resetGameStatics(); }
    GameWorldFixture(const GameWorldFixture&) = delete;
    GameWorldFixture& operator=(const GameWorldFixture&) = delete;

    // Loads a scene now, as the app's --scene does (throws SceneDataError).
    void loadScene(int buildIndex) { world.loadSceneNow(buildIndex); }

    void frames(int count = 1) {
        for (int i = 0; i < count; ++i) world.frame(kFrame);
    }
    // Runs frames until at least `seconds` of unscaled time have passed.
    void advance(double seconds) {
        const double end = world.time().unscaledTime() + seconds - 1e-9;
        while (world.time().unscaledTime() < end) world.frame(kFrame);
    }

    // Runs a script text with every action the app gives a script, frame by frame until it
    // ends or maxSeconds of unscaled time have passed (then exit code 3 with a message).
    ScriptResult runScript(std::string_view text, double maxSeconds = 120.0) {
        try {
            auto runner = std::make_unique<engine::ScriptRunner>(
                engine::parseScript(text, "test script"), "test script");
            addGameScriptActions(*runner);
            runner->validate();
            script->set(std::move(runner));
        } catch (const engine::ScriptError& e) {
            return {engine::kExitUsage, e.what()};
        }
        engine::ScriptRunner& runner = *script->runner();
        const double end = world.time().unscaledTime() + maxSeconds;
        while (!runner.isFinished() && world.time().unscaledTime() < end) world.frame(kFrame);
        if (!runner.isFinished()) return {engine::kExitActionFailed, "the script did not finish"};
        return {runner.exitCode().value_or(engine::kExitDone), runner.message()};
    }

    // Whether a line of the world's log contains text.
    bool hasLogLine(std::string_view text) {
        for (const std::string& line : world.log().recorded()) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    // The simulated device's log entries (ads shown, URLs opened, analytics) containing text.
    bool hasDeviceLog(std::string_view text) const {
        for (const std::string& entry : device->log()) {
            if (entry.find(text) != std::string::npos) return true;
        }
        return false;
    }

    platform::testing::ScratchDir scratch;
    std::filesystem::path contentDir;
    engine::ComponentRegistry registry;
    engine::ContentLibrary content;
    engine::MemoryPreferenceStore prefs;
    engine::World world;
    ScriptSlot* script = nullptr;
    engine::InputSystem* input = nullptr;
    engine::EventSystem* events = nullptr;
    engine::RenderSystem* render = nullptr;
    engine::UiSystem* ui = nullptr;
    platform::PlatformServices* services = nullptr;
    platform::DeviceSimulator* device = nullptr;
    engine::PhysicsSystem* physics = nullptr;
    engine::AudioSystem* audio = nullptr;
};

}  // namespace velmoro::testing
