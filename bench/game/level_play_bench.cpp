// Headless play of a level with the car driving laps: the whole gameplay frame (components,
// input, widgets, physics) beside the bare physics step of the same world, and how many
// seconds of play one second of CPU simulates.
#include <filesystem>
#include <memory>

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
constexpr int kLevel = 5;

// The gameplay scene as a headless run plays it, with the open lot in place of the level's
// template, the car spawned and driving a steady circle for a few seconds before measuring.
struct Play {
    std::filesystem::path contentDir{VELMORO_BENCH_CONTENT_DIR};
    engine::ComponentRegistry registry;
    engine::ContentLibrary content{contentDir, registry};  // reads the registry at loads
    engine::MemoryPreferenceStore prefs;
    engine::World world;
    GameSubsystems subsystems;

    Play() {
        registerGameComponents(registry);
        world.setPrefs(&prefs);
        world.log().setEchoToStderr(false);
        world.random().seed(1);
        world.setSceneSource(&content);
        subsystems = addGameSubsystems(world, headlessParts(contentDir));
        MainMenu::_current_level = kLevel;
        content.overrideTemplate(world, "levels/level" + std::to_string(kLevel),
                                 VELMORO_BENCH_LEVEL_FILE);
        world.loadSceneNow(kGameplayScene);
        for (int i = 0; i < 30; ++i) world.frame(kFrame);
        subsystems.input->pushKey(engine::Key::UpArrow, true);
        subsystems.input->pushKey(engine::Key::RightArrow, true);
        for (int i = 0; i < 300; ++i) world.frame(kFrame);
    }
};

void BM_GameplayFrame(benchmark::State& state) {
    Play play;
    for (auto _ : state) play.world.frame(kFrame);
    // Seconds of play per second of this thread's CPU, as a rate of frame-seconds.
    state.counters["play_s_per_cpu_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrame, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameplayFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

// One physics step of the same world on its own: no component callbacks, input, widgets or
// delayed calls. A frame of 1/60 s holds 0.83 such steps of 0.02 s on average.
void BM_BarePhysicsStep(benchmark::State& state) {
    Play play;
    for (auto _ : state) play.subsystems.physics->physicsStep(play.world, 0.02f);
}
BENCHMARK(BM_BarePhysicsStep)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmoro

BENCHMARK_MAIN();
