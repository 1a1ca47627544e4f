// Scripted fingers against a small scene: taps that reach their handlers through the input
// pipeline, and the runs that end with exit code 3 (or 4 for a failed expectation).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/script/script_runner.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_actions.h"
#include "tests/engine/ui/ui_fixture.h"

namespace velmoro::engine {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using testing::UiFixture;

// A play button, a pedal, a locked button, a hidden panel's button, a covered button, a label
// and a scrolling list.
class ScriptScene : public UiFixture {
  public:
    ScriptScene() {
        // The canvas keeps its default name, so script paths begin with "Canvas/". At the
        // fixture's 1280 by 720 screen its scale is 1, and units equal pixels.
        SceneObject& root = canvas();
        button(root, "Play", {{100, 100}, {200, 150}});
        pedal(root, "Pedal", {{300, 100}, {400, 200}});
        button(root, "Next", {{500, 100}, {600, 150}}, "Say", std::string("next"));
        // Has a binding of its own, so a tap by handler does find this widget and must then refuse
        // it as not interactable, rather than report that nothing is bound.
        button(root, "Locked", {{700, 100}, {800, 150}}, "Say", std::string("locked"))
            .isInteractable = false;
        // Only the parent is switched off; the button inside stays active itself. The error
        // therefore has to name the ancestor that hides it.
        SceneObject& hidden = widget(root, "Hidden", {{0, 300}, {400, 400}});
        button(hidden, "Resume", {{0, 0}, {100, 50}});
        hidden.setActive(false);
        button(root, "Covered", {{500, 300}, {600, 350}});
        // Created after the covered button and so drawn over it. It spans 450 to 650 by 250 to
        // 400, which includes that button's centre at (550, 325).
        panel(root, "Cover", {{450, 250}, {650, 400}});
        Text& label = widget(root, "Label", {{900, 100}, {1200, 200}}).addComponent<Text>();
        label.text = "Score <size=20>12</size>\nBest";

        SceneObject& list = panel(root, "List", {{900, 300}, {1200, 500}});
        scroll = &list.addComponent<ScrollRect>();
        // The content is 1000 units tall, enough for 20 cells of 50, in a list of 200. Its top
        // edge at 200 meets the list's top, so the list starts at its first row. Cells as wide as
        // the content give one column, and the grid sets the buttons' places, so they get empty
        // rects.
        SceneObject& content = widget(list, "Content", {{0, -800}, {300, 200}});
        auto& grid = content.addComponent<GridLayoutGroup>();
        grid.cellSize = {300, 50};
        for (int i = 0; i < 20; ++i) button(content, std::to_string(i), {});
        scroll->content = content.getComponent<RectTransform>();
    }

    struct Outcome {
        int exitCode = 0;
        std::string message;
        std::vector<std::string> calls;
    };
    // Both sets of actions are added before validate, and everything that needs the runner's
    // pointer comes before the move: afterwards the world owns the runner and only the returned
    // reference may be used.
    Outcome run(const std::string& script) {
        auto lines =
            std::make_unique<ScriptRunner>(parseScript(script, "test.script"), "test.script");
        addCoreActions(*lines);
        addUiActions(*lines);
        lines->validate();
        ScriptRunner& runner = world.addSubsystem(std::move(lines));
        // 600 frames of 1/60 s allow 10 s of world time, well above the half second the longest
        // scripts here wait, and keep a script that never ends from hanging the test.
        for (int i = 0; i < 600 && !runner.isFinished(); ++i) frames();
        frames();  // what the last line set off
        return {runner.exitCode().value_or(0), runner.message(), takeCalls()};
    }

    // Points to the component on the list object in this scene's world, so it must not be used
    // after the scene is gone.
    ScrollRect* scroll = nullptr;
};

TEST(UiActionsTest, RunsScriptsThroughTheInputPipeline) {
    struct Case {
        const char* script;
        int exitCode;
        const char* says;
        // Expected for failing scripts too: a refused tap must not have reached any handler.
        std::vector<std::string> calls;
    };
    // In the scripts \n separates lines, while \\n reaches the parser as a backslash and an n
    // inside the quoted text. Several widgets are bound to Ping, among them Play, the covered
    // button and the list's rows, yet tapping by that handler must give a single call.
    const Case cases[] = {
        {"tap Canvas/Play", 0, "", {"Ping"}},
        // Press and release handlers both run: the finger is down for a frame.
        {"tap Canvas/Pedal", 0, "", {"Hold:true", "Hold:false"}},
        {"press Canvas/Pedal\n+0.5 release Canvas/Pedal", 0, "", {"Hold:true", "Hold:false"}},
        {"tap-bound Probe.Say next", 0, "", {"Say:next"}},
        {"tap-bound Probe.Ping", 0, "", {"Ping"}},
        {"tap Canvas/Hidden/Resume",
         3,
         "Canvas/Hidden/Resume is inactive: Canvas/Hidden is hidden",
         {}},
        {"tap Canvas/Locked", 3, "Canvas/Locked is not interactable", {}},
        {"tap Canvas/Nowhere", 3, "there is no object Canvas/Nowhere", {}},
        {"tap Canvas/Covered", 3, "Canvas/Covered is covered at its centre by Canvas/Cover", {}},
        {"tap Canvas/Label", 3, "Canvas/Label has no Button", {}},
        {"tap-bound Probe.Say later", 3, "no widget is bound to Probe.Say(later)", {}},
        {"tap-bound Probe.Say locked",
         3,
         "no active, interactable widget is bound to Probe.Say(locked) (Canvas/Locked is not "
         "interactable)",
         {}},
        {"tap-bound Ping", 3, "'Ping' is not a handler", {}},
        {"release Canvas/Pedal", 3, "Canvas/Pedal is not pressed", {}},
        {"expect text Canvas/Label \"Score 12\\nBest\"", 0, "", {}},
        {"expect text Canvas/Label \"Score <size=20>12</size>\\nBest\"", 0, "", {}},
        {"expect text Canvas/Label \"Score 13\"",
         4,
         "expected text of Canvas/Label \"Score 13\"",
         {}},
        {"expect active Canvas/Play\nexpect inactive Canvas/Hidden/Resume", 0, "", {}},
        {"expect inactive Canvas/Play", 4, "expected Canvas/Play inactive, found active", {}},
        {"expect active Canvas/Gone", 4, "found no such object", {}},
        {"wait-active Canvas/Hidden 0.5",
         3,
         "Canvas/Hidden was not active after 0.5 s (it is inactive)",
         {}},
        {"wait-active Canvas/Play", 0, "", {}},
    };
    for (const Case& c : cases) {
        // A new scene for each case, so that recorded calls, a finger still down or the previous
        // runner cannot affect the next script.
        ScriptScene scene;
        const ScriptScene::Outcome outcome = scene.run(c.script);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.script << ": " << outcome.message;
        EXPECT_THAT(outcome.message, HasSubstr(c.says)) << c.script;
        EXPECT_THAT(outcome.calls, ElementsAreArray(c.calls)) << c.script;
    }
}

TEST(UiActionsTest, ADragScrollsAListAndClicksNothing) {
    ScriptScene scene;
    // The list is filled with buttons bound to Ping, so a drag mistaken for a click would leave a
    // call behind.
    const auto outcome = scene.run("drag Canvas/List 0 300 0.5");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.message;
    // 800 of the content's 1000 units lie outside the list. Following the finger for 300 of them
    // moves the position by 300 / 800 = 0.375 from 1 at the top, well past the bound.
    EXPECT_LT(scene.scroll->verticalNormalizedPosition(), 0.8f);
    EXPECT_TRUE(outcome.calls.empty());
}

}  // namespace
}  // namespace velmoro::engine
