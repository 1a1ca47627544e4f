// The shared headless world for game tests: every subsystem the app adds, in the app's order,
// an in-memory preference store, the game's real content/ folder and the component classes of
// the engine and of the game's folders, with helpers to step frames, advance time and run a
// script text as the app's --script does.
//
// Link: velmoro_level velmoro_vehicle velmoro_cameras velmoro_ads velmoro_menu velmoro_scene
// velmoro_script velmoro_render velmoro_ui velmoro_physics velmoro_audio velmoro_mesh
// velmoro_input velmoro_platform velmoro_prefs. A game folder whose classes are not listed
// here registers them on `registry` in its own fixture's constructor (the content library
// reads the registry only when a scene or template is loaded).
//
// Every class-wide field the game keeps is set back to its value at the launch of the app,
// so that one test's level does not leak into the next.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/audio/audio_components.h"
#include "engine/audio/audio_system.h"
#include "engine/core/component_registry.h"
#include "engine/core/world.h"
#include "engine/input/input_actions.h"
#include "engine/input/input_system.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/mesh/mesh_library.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_system.h"
#include "engine/prefs/memory_store.h"
#include "engine/render/material_library.h"
#include "engine/render/null_render_backend.h"
#include "engine/render/render_actions.h"
#include "engine/render/render_components.h"
#include "engine/render/render_system.h"
#include "engine/scene/content_library.h"
#include "engine/script/script.h"
#include "engine/script/script_runner.h"
#include "engine/ui/event_system.h"
#include "engine/ui/null_painter.h"
#include "engine/ui/ui_actions.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_system.h"
#include "game/ads/_ads_manager.h"
#include "game/ads/ads_components.h"
#include "game/cameras/cameras_components.h"
#include "game/level/GameManager.h"
#include "game/level/level_components.h"
#include "game/menu/MainMenu.h"
#include "game/menu/menu_components.h"
#include "game/vehicle/vehicle_components.h"
#include "platform/platform_actions.h"
#include "platform/simulated_platform.h"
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
    static constexpr engine::Vec2 kScreen{1280.0f, 720.0f};

    // config: the simulated networks' answers (platform::testing::withAds("...")).
    explicit GameWorldFixture(platform::SimulatorConfig config = {})
        : contentDir(VELMORO_TEST_CONTENT_DIR), content(contentDir, registry) {
        resetGameStatics();
        engine::registerMeshComponents(registry);
        engine::registerRenderComponents(registry);
        engine::registerPhysicsComponents(registry);
        engine::registerAudioComponents(registry);
        engine::registerUiComponents(registry);
        registerAdsComponents(registry);
        registerMenuComponents(registry);
        registerLevelComponents(registry);
        registerVehicleComponents(registry);
        registerCamerasComponents(registry);

        world.setPrefs(&prefs);
        world.log().setEchoToStderr(false);
        world.log().setRecording(true);
        world.random().seed(1);
        world.setSceneSource(&content);

        world.addSubsystem(std::make_unique<engine::MeshLibrary>(contentDir));
        world.addSubsystem(std::make_unique<engine::MaterialLibrary>(contentDir));
        render = &world.addSubsystem(std::make_unique<engine::RenderSystem>(
            std::make_unique<engine::NullRenderBackend>(kScreen)));
        script = &world.addSubsystem(std::make_unique<ScriptSlot>());
        input = &world.addSubsystem(std::make_unique<engine::InputSystem>());
        input->setScreenSize(kScreen);
        events = &world.addSubsystem(std::make_unique<engine::EventSystem>());
        ui = &world.addSubsystem(std::make_unique<engine::UiSystem>(
            std::make_unique<engine::NullPainter>(), contentDir / "sprites"));
        config.analyticsFile = scratch.path / "analytics.jsonl";
        services = &world.addSubsystem(platform::makeSimulatedPlatform(config, world));
        device = services->simulator();
        physics = &world.addSubsystem(std::make_unique<engine::PhysicsSystem>());
        audio = &world.addSubsystem(std::make_unique<engine::AudioSystem>(contentDir));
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
            engine::addCoreActions(*runner);
            engine::addInputActions(*runner);
            engine::addUiActions(*runner);
            engine::addRenderActions(*runner);
            platform::addPlatformActions(*runner);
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
