// Test fixtures for the engine core: a component that records its callbacks, and a headless
// world with a virtual clock.
#pragma once

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/prefs/memory_store.h"

namespace velmoro::engine::testing {

// Every callback of every Recorder, in the order they happened: "name.callback".
struct CallLog {
    std::vector<std::string> entries;
    void add(const std::string& entry) { entries.push_back(entry); }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(entries);
        return out;
    }
};

class Recorder : public Component {
  public:
    static CallLog* log;

    Recorder() = default;
    explicit Recorder(std::string name) : label(std::move(name)) {}

    std::string label = "recorder";
    std::function<void(Recorder&)> onAwake;
    std::function<void(Recorder&)> onStart;
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onFixedUpdate;

    void Ping() { record("Ping"); }
    void Pong() { record("Pong"); }
    void Say(std::string word) { record("Say:" + word); }

    static void describe(ClassBuilder<Recorder>& c) {
        c.field("label", &Recorder::label);
        c.method("Ping", &Recorder::Ping);
        c.method("Pong", &Recorder::Pong);
        c.method("Say", &Recorder::Say);
    }

  protected:
    void awake() override {
        record("awake");
        if (onAwake) onAwake(*this);
    }
    void onEnable() override { record("onEnable"); }
    void start() override {
        record("start");
        if (onStart) onStart(*this);
    }
    void fixedUpdate() override {
        record("fixedUpdate");
        if (onFixedUpdate) onFixedUpdate(*this);
    }
    void update() override {
        record("update");
        if (onUpdate) onUpdate(*this);
    }
    void lateUpdate() override { record("lateUpdate"); }
    void onDisable() override { record("onDisable"); }
    void onDestroy() override { record("onDestroy"); }
    void onApplicationFocus(bool hasFocus) override { record(hasFocus ? "focus+" : "focus-"); }
    void onApplicationPause(bool isPaused) override { record(isPaused ? "pause+" : "pause-"); }

  private:
    void record(const std::string& what) {
        if (log != nullptr) log->add(label + "." + what);
    }
};

// A world with an in-memory store and a recording log, stepped in fixed frames.
class WorldFixture {
  public:
    static constexpr float kFrame = 1.0f / 60.0f;

    WorldFixture() {
        Recorder::log = &calls;
        world.setPrefs(&prefs);
        world.log().setEchoToStderr(false);
        world.log().setRecording(true);
    }
    ~WorldFixture() { Recorder::log = nullptr; }

    void frames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i) world.frame(dt);
    }
    // Short frames (1 ms) that run no physics step, as long as fewer than 20 are run.
    void ticks(int count) { frames(count, 0.001f); }
    // Runs frames until at least `seconds` of unscaled time have passed.
    void advance(double seconds, float dt = kFrame) {
        const double end = world.time().unscaledTime() + seconds - 1e-9;
        while (world.time().unscaledTime() < end) world.frame(dt);
    }
    // A recorder named before its first callback.
    Recorder& recorder(SceneObject& object, std::string label) {
        return object.addComponent<Recorder>(std::move(label));
    }

    CallLog calls;
    MemoryPreferenceStore prefs;
    World world;
};

}  // namespace velmoro::engine::testing
