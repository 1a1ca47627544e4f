// Test fixtures for the widgets: a headless world with the input and event systems at a
// 1280×720 screen, widgets built in code, and a component whose handlers record their calls.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/prefs/memory_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_image.h"

namespace velmoro::engine {

inline std::ostream& operator<<(std::ostream& out, const UiRect& r) {
    return out << "{(" << r.min.x << ", " << r.min.y << ") - (" << r.max.x << ", " << r.max.y
               << ")}";
}

namespace testing {

// Handlers that write down every call, for bindings to point at.
struct Probe : Component {
    std::vector<std::string> calls;

    void Ping() { calls.push_back("Ping"); }
    void Say(std::string word) { calls.push_back("Say:" + word); }
    void Hold(bool isDown) { calls.push_back(isDown ? "Hold:true" : "Hold:false"); }

    static void describe(ClassBuilder<Probe>& c) {
        c.method("Ping", &Probe::Ping).method("Say", &Probe::Say).method("Hold", &Probe::Hold);
    }
};

class UiFixture {
  public:
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr Vec2 kScreen{1280.0f, 720.0f};

    UiFixture() {
        world.setPrefs(&prefs);
        world.log().setEchoToStderr(false);
        world.log().setRecording(true);
        input = &world.addSubsystem(std::make_unique<InputSystem>());
        events = &world.addSubsystem(std::make_unique<EventSystem>());
        input->setScreenSize(kScreen);
        registerUiComponents(registry);
        registry.add<Probe>("Probe");
        probe = &world.createObject("Handlers").addComponent<Probe>();
    }

    SceneObject& canvas(const std::string& name = "Canvas") {
        SceneObject& object = world.createObject(name);
        object.addComponent<Canvas>();
        return object;
    }
    // A widget at rect, in its parent's units from the parent's bottom-left corner.
    SceneObject& widget(SceneObject& parent, const std::string& name, UiRect rect) {
        SceneObject& object = world.createObject(name, &parent);
        auto& t = object.addComponent<RectTransform>();
        t.setAnchors(Vec2(0.0f), Vec2(0.0f));
        t.setPivot(Vec2(0.0f));
        t.setOffset(rect.min);
        t.setSize(rect.size());
        return object;
    }
    SceneObject& panel(SceneObject& parent, const std::string& name, UiRect rect,
                       Color color = kWhite) {
        SceneObject& object = widget(parent, name, rect);
        object.addComponent<UiImage>().color = color;
        return object;
    }
    // A button with an image whose click calls the probe's method.
    Button& button(SceneObject& parent, const std::string& name, UiRect rect,
                   std::string_view method = "Ping", BindArg arg = {}) {
        Button& b = panel(parent, name, rect).addComponent<Button>();
        b.onClick.add(*probe, method, std::move(arg));
        return b;
    }
    // A press-and-release widget calling the probe's Hold(true) and Hold(false).
    EventTrigger& pedal(SceneObject& parent, const std::string& name, UiRect rect) {
        EventTrigger& t = panel(parent, name, rect).addComponent<EventTrigger>();
        t.onPress.add(*probe, "Hold", true);
        t.onRelease.add(*probe, "Hold", false);
        return t;
    }

    void frames(int count = 1) {
        for (int i = 0; i < count; ++i) world.frame(kFrame);
    }
    // Each finger change is seen in the next frame's input phase.
    void down(Vec2 at, int finger = 1) {
        input->pushFingerDown(finger, at);
        frames();
    }
    void moveTo(Vec2 at, int finger = 1) {
        input->pushFingerMove(finger, at);
        frames();
    }
    void up(int finger = 1) {
        input->pushFingerUp(finger);
        frames();
    }
    void tap(Vec2 at, int finger = 1) {
        down(at, finger);
        up(finger);
    }
    std::vector<std::string> takeCalls() {
        std::vector<std::string> out;
        out.swap(probe->calls);
        return out;
    }

    ComponentRegistry registry;
    MemoryPreferenceStore prefs;
    World world;
    InputSystem* input = nullptr;
    EventSystem* events = nullptr;
    Probe* probe = nullptr;
};

}  // namespace testing
}  // namespace velmoro::engine
