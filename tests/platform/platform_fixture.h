// Test fixtures for the platform: a headless world with the simulated platform installed,
// stepped in fixed frames, and a component that records the focus changes it is told about.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/prefs/memory_store.h"
#include "platform/simulated_platform.h"

namespace velmoro::platform::testing {

class FocusRecorder : public engine::Component {
  public:
    std::vector<bool> changes;

  protected:
    void onApplicationFocus(bool hasFocus) override { changes.push_back(hasFocus); }
};

// A folder of its own under the system's temporary folder, removed with the fixture.
class ScratchDir {
  public:
    ScratchDir() {
        static int count = 0;
        path = std::filesystem::temp_directory_path() /
               ("velmoro-platform-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::filesystem::path path;
};

inline SimulatorConfig withAds(std::string_view ads) {
    SimulatorConfig config;
    config.ads = parseAdsOption(ads);
    return config;
}

class PlatformFixture {
  public:
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr engine::Vec2 kScreen{1280.0f, 720.0f};

    // The subsystems in the app's order: the InputSystem, whatever addBefore adds, the
    // platform.
    explicit PlatformFixture(SimulatorConfig config = {},
                             const std::function<void(engine::World&)>& addBefore = {}) {
        world.setPrefs(&prefs);
        world.log().setEchoToStderr(false);
        world.log().setRecording(true);
        input = &world.addSubsystem(std::make_unique<engine::InputSystem>());
        input->setScreenSize(kScreen);
        if (addBefore) addBefore(world);
        config.analyticsFile = scratch.path / "analytics.jsonl";
        services = &world.addSubsystem(makeSimulatedPlatform(config, world));
        device = services->simulator();
        focus = &world.createObject("Focus").addComponent<FocusRecorder>();
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) world.frame(kFrame);
    }
    // Runs frames until at least `seconds` of unscaled time have passed.
    void advance(double seconds) {
        const double end = world.time().unscaledTime() + seconds - 1e-9;
        while (world.time().unscaledTime() < end) world.frame(kFrame);
    }

    // The device's log entries that contain text.
    std::vector<std::string> logged(std::string_view text) const {
        std::vector<std::string> found;
        std::copy_if(device->log().begin(), device->log().end(), std::back_inserter(found),
                     [&](const std::string& e) { return e.find(text) != std::string::npos; });
        return found;
    }
    bool hasLogged(std::string_view text) const { return !logged(text).empty(); }

    ScratchDir scratch;
    engine::MemoryPreferenceStore prefs;
    engine::World world;
    engine::InputSystem* input = nullptr;
    PlatformServices* services = nullptr;
    DeviceSimulator* device = nullptr;
    FocusRecorder* focus = nullptr;
};

}  // namespace velmoro::platform::testing
