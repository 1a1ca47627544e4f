// Headless play of a level with the car driving laps: the whole gameplay frame (components,
// input, widgets, physics) beside the bare physics step of the same world, and how many
// seconds of play one second of CPU simulates; with the level's own 150 props and with more
// static props around the lot (600 and 2,400 in all), to see what grows with a level's size.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/side_by_side.h"
#include "engine/core/component_registry.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/prefs/memory_store.h"
#include "engine/scene/content_library.h"
#include "game/menu/MainMenu.h"
#include "game/world/game_world.h"

namespace velmoro {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kGameplayScene = 2;
constexpr int kLevel = 5;
constexpr int kLevelProps = 150;  // about what the open lot holds

// The gameplay scene as a headless run plays it, with the open lot in place of the level's
// template, the car spawned and driving a steady circle for a few seconds before measuring.
struct Play {
    explicit Play(int props) : Play() { addProps(props - kLevelProps); }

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

    // Crates in rows outside the lot's walls, out of the car's way.
    void addProps(int count) {
        if (count <= 0) return;
        engine::SceneObject& root = world.createObject("Extra_Props");
        for (int i = 0; i < count; ++i) {
            const int side = i % 4;
            const int along = (i / 4) % 40;
            const int row = (i / 4) / 40;
            const float a = -78.0f + 4.0f * static_cast<float>(along);
            const float b = 50.0f + 4.0f * static_cast<float>(row);
            const engine::Vec3 at = side == 0   ? engine::Vec3(a, 1.0f, b)
                                    : side == 1 ? engine::Vec3(a, 1.0f, -b)
                                    : side == 2 ? engine::Vec3(b, 1.0f, a)
                                                : engine::Vec3(-b, 1.0f, a);
            engine::SceneObject& prop = world.createObject("Crate", &root);
            prop.transform().setLocalPosition(at);
            prop.addComponent<engine::BoxCollider>().size = engine::Vec3(2.0f);
        }
        world.frame(kFrame);
    }
};

// The time reported is the whole frame; step_us is one physics step of the same world on its
// own (no component callbacks, input, widgets or delayed calls) taken right after it, and ratio
// the median frame over the median step. A frame of 1/60 s holds 0.83 steps of 0.02 s on average,
// so ratio_per_step, the frame over the steps it holds, is what the frame costs per step.
void gameplayFrameBesidePhysicsStep(benchmark::State& state) {
    Play play(static_cast<int>(state.range(0)));
    std::vector<double> frameSeconds;
    std::vector<double> stepSeconds;
    for (auto _ : state) {
        const double frame = bench::secondsOf([&play] { play.world.frame(kFrame); });
        state.SetIterationTime(frame);
        frameSeconds.push_back(frame);
        stepSeconds.push_back(
            bench::secondsOf([&play] { play.subsystems.physics->physicsStep(play.world, 0.02f); }));
    }
    const double ratio = bench::median(frameSeconds) / bench::median(stepSeconds);
    state.counters["step_us"] = bench::median(stepSeconds) * 1e6;
    state.counters["ratio"] = ratio;
    state.counters["ratio_per_step"] = ratio * 0.02 / kFrame;
}
BENCHMARK(gameplayFrameBesidePhysicsStep)
    ->Apply(bench::atLevelSizes);

void BM_GameplayFrame(benchmark::State& state) {
    Play play;
    for (auto _ : state) play.world.frame(kFrame);
    // Seconds of play per second of this thread's CPU, as a rate of frame-seconds.
    state.counters["play_s_per_cpu_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrame, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameplayFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmoro

BENCHMARK_MAIN();
