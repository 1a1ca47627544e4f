// The menu's start: from the scene load to its first frame done, with 500 level buttons and
// the thirteen display cars, headless and (given a display) drawn in a window.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/side_by_side.h"
#include "engine/core/component_registry.h"
#include "engine/core/world.h"
#include "engine/prefs/memory_store.h"
#include "engine/scene/content_library.h"
#include "game/world/game_world.h"

namespace velmoro {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMenuScene = 1;
constexpr int kShippedLevels = 25;
constexpr int kAllLevels = 500;

// The game's content as if all 500 level templates existed: levels past the shipped ones stand
// for a shipped one, which is all the menu asks of them.
class FiveHundredLevels final : public engine::SceneSource {
  public:
    explicit FiveHundredLevels(engine::ContentLibrary& inner) : inner_(inner) {}
    int sceneCount() const override { return inner_.sceneCount(); }
    std::optional<std::string> sceneName(int buildIndex) const override {
        return inner_.sceneName(buildIndex);
    }
    std::optional<int> sceneIndex(std::string_view name) const override {
        return inner_.sceneIndex(name);
    }
    void populate(engine::World& world, int buildIndex) override {
        inner_.populate(world, buildIndex);
    }
    engine::SceneObject& templateRoot(engine::World& world, std::string_view path) override {
        return inner_.templateRoot(world, shipped(path));
    }
    bool hasTemplate(std::string_view path) const override {
        return inner_.hasTemplate(shipped(path));
    }

  private:
    static std::string shipped(std::string_view path) {
        constexpr std::string_view kLevels = "levels/level";
        int n = 0;
        if (!path.starts_with(kLevels)) return std::string(path);
        const std::string_view number = path.substr(kLevels.size());
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), n);
        if (error != std::errc() || end != number.data() + number.size() || n < 1 ||
            n > kAllLevels) {
            return std::string(path);
        }
        return std::string(kLevels) + std::to_string((n - 1) % kShippedLevels + 1);
    }
    engine::ContentLibrary& inner_;
};

struct Menu {
    std::filesystem::path contentDir{VELMORO_BENCH_CONTENT_DIR};
    engine::ComponentRegistry registry;
    engine::ContentLibrary content{contentDir, registry};  // reads the registry at loads
    FiveHundredLevels levels{content};
    engine::MemoryPreferenceStore prefs;
    std::unique_ptr<engine::Window> window;  // outlives the world's GL objects
    engine::World world;

    explicit Menu(bool isWindowed) {
        registerGameComponents(registry);
        world.setPrefs(&prefs);
        world.log().setEchoToStderr(false);
        world.setSceneSource(&levels);
        if (isWindowed) {
            window =
                std::make_unique<engine::Window>(engine::WindowOptions{{1280, 720}, false, false});
            addGameSubsystems(world, windowParts(contentDir, *window));
        } else {
            addGameSubsystems(world, headlessParts(contentDir));
        }
        // The first start loads the templates, meshes, sprites and fonts once, as the intro's
        // time does for a player; each measured start is then the scene's own work.
        world.loadSceneNow(kMenuScene);
        world.frame(kFrame);
    }

    void start() {
        world.loadSceneNow(kMenuScene);
        world.frame(kFrame);
        if (window) window->swap();
    }
};

void BM_MenuStartHeadless(benchmark::State& state) {
    Menu menu(false);
    for (auto _ : state) menu.start();
}
BENCHMARK(BM_MenuStartHeadless)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", bench::least);

void BM_MenuStartInAWindow(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        state.SkipWithError("no display (run it under xvfb-run)");
        return;
    }
    Menu menu(true);
    for (auto _ : state) menu.start();
}
BENCHMARK(BM_MenuStartInAWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", bench::least);

}  // namespace
}  // namespace velmoro

BENCHMARK_MAIN();
