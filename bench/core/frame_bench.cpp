// The cost of a headless frame: dispatching per-frame callbacks to many components.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"
#include "engine/prefs/memory_store.h"

namespace velmoro::engine {
namespace {

// A component with the smallest real per-frame work: it moves its object a little.
struct Spinner : Component {
    float speed = 1.0f;

  protected:
    void update() override {
        transform().setLocalPosition(transform().localPosition() +
                                     Vec3(0.0f, speed * 0.001f, 0.0f));
    }
};

// A world of `objects` roots, each with one Spinner, past its first frame.
struct SpinnerWorld {
    explicit SpinnerWorld(int objects) {
        world.setPrefs(&prefs);
        world.log().setEchoToStderr(false);
        for (int i = 0; i < objects; ++i) world.createObject("Spinner").addComponent<Spinner>();
        world.frame(1.0f / 60.0f);
    }
    MemoryPreferenceStore prefs;
    World world;
};

void frameOfSpinners(benchmark::State& state) {
    SpinnerWorld w(static_cast<int>(state.range(0)));
    for (auto _ : state) w.world.frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["components"] = static_cast<double>(state.range(0));
}
BENCHMARK(frameOfSpinners)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Delayed calls waiting in the scheduler while frames run.
struct Waiter : Component {
    void Ring() { invoke("Ring", 0.5f); }
    static void describe(ClassBuilder<Waiter>& c) { c.method("Ring", &Waiter::Ring); }
};

void frameWithDelayedCalls(benchmark::State& state) {
    MemoryPreferenceStore prefs;
    World world;
    world.setPrefs(&prefs);
    for (int i = 0; i < 1000; ++i) world.createObject("Waiter").addComponent<Waiter>().Ring();
    for (auto _ : state) world.frame(1.0f / 60.0f);
}
BENCHMARK(frameWithDelayedCalls)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmoro::engine

BENCHMARK_MAIN();
