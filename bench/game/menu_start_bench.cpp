// The menu's start: from the scene load to its first frame done, with the 500 level buttons of
// the build's content and the thirteen display cars, headless and (given a display) drawn in a
// window.
#include <cstdlib>
#include <memory>
#include <string>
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

struct Menu {
    std::filesystem::path contentDir{VELMORO_BENCH_CONTENT_DIR};
    engine::ComponentRegistry registry;
    engine::ContentLibrary content{contentDir, registry};  // reads the registry at loads
    engine::MemoryPreferenceStore prefs;
    std::unique_ptr<engine::Window> window;  // outlives the world's GL objects
    engine::World world;

    explicit Menu(bool isWindowed) {
        registerGameComponents(registry);
        world.setPrefs(&prefs);
        world.log().setEchoToStderr(false);
        world.setSceneSource(&content);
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
