// Loading a level: the gameplay scene started with a level, from reading its template to the
// first frame, headless; today's largest hand-made level beside the largest composed one. Each
// load starts from a fresh world and content library, so the template is read every time.
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/component_registry.h"
#include "engine/core/world.h"
#include "engine/prefs/memory_store.h"
#include "engine/scene/content_library.h"
#include "game/menu/MainMenu.h"
#include "game/world/game_world.h"

namespace velmoro {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kGameplayScene = 2;
constexpr int kLargestHandMade = 25;
constexpr int kFirstComposed = 26;

const std::filesystem::path kContent{VELMORO_BENCH_CONTENT_DIR};

std::filesystem::path templateOf(int level) {
    return kContent / "templates" / "levels" / ("level" + std::to_string(level) + ".json");
}

// The composed level with the largest template.
int largestComposed() {
    int largest = kFirstComposed;
    for (int level = kFirstComposed; std::filesystem::exists(templateOf(level)); ++level) {
        if (std::filesystem::file_size(templateOf(level)) >
            std::filesystem::file_size(templateOf(largest))) {
            largest = level;
        }
    }
    return largest;
}

struct Game {
    engine::ComponentRegistry registry;
    engine::ContentLibrary content{kContent, registry};
    engine::MemoryPreferenceStore prefs;
    engine::World world;
    GameSubsystems subsystems;

    Game() {
        registerGameComponents(registry);
        world.setPrefs(&prefs);
        world.log().setEchoToStderr(false);
        world.setSceneSource(&content);
        subsystems = addGameSubsystems(world, headlessParts(kContent));
    }
};

void BM_LevelLoad(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<Game>();
        MainMenu::_current_level = level;
        state.ResumeTiming();
        game->world.loadSceneNow(kGameplayScene);
        game->world.frame(kFrame);
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    state.SetLabel("level " + std::to_string(level) + ", " +
                   std::to_string(std::filesystem::file_size(templateOf(level)) / 1024) + " kB");
}
BENCHMARK(BM_LevelLoad)
    ->Arg(kLargestHandMade)
    ->Arg(largestComposed())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
}  // namespace velmoro
BENCHMARK_MAIN();
