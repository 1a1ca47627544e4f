// The input script actions, played by a ScriptRunner in a world without a scene.
#include "engine/input/input_actions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/script/script_runner.h"

namespace velmoro::engine {
namespace {

using ::testing::HasSubstr;

// Seconds per frame. An action timed @0.25 falls between the second frame (0.2) and the third
// (0.3), so it shows in the third.
constexpr float kFrame = 0.1f;

// Builds a world that plays one script. The world owns both subsystems and the pointers only
// borrow them; input stays null when hasInput is false.
struct ScriptedWorld {
    explicit ScriptedWorld(const std::string& text, bool hasInput = true) {
        world.log().setEchoToStderr(false);
        auto made = std::make_unique<ScriptRunner>(parseScript(text, "t.script"), "t.script");
        addInputActions(*made);
        // The input actions must be added before this, since validation needs to know their names
        // and arguments. A ScriptError leaves the constructor, which is what the bad-argument test
        // catches.
        made->validate();
        runner = &world.addSubsystem(std::move(made));
        if (hasInput) input = &world.addSubsystem(std::make_unique<InputSystem>());
    }
    World world;
    ScriptRunner* runner = nullptr;
    InputSystem* input = nullptr;
};

TEST(InputActionsTest, KeysAxesAndTiltGoThroughTheInputSystem) {
    // The lines after the @0.25 one carry no time of their own and take effect in the same frame
    // as it, so the axis and tilt are let go together with Space.
    ScriptedWorld run(
        "key-down Space\n"
        "axis Vertical 0.5\n"
        "tilt -0.25\n"
        "@0.25 key-up Space\n"
        "axis Vertical none\n"
        "tilt none\n");
    run.world.frame(kFrame);
    EXPECT_TRUE(run.input->getKeyDown(Key::Space));
    EXPECT_EQ(run.input->getAxis("Vertical"), 0.5f);
    EXPECT_EQ(run.input->acceleration().x, -0.25f);
    run.world.frame(kFrame);
    EXPECT_TRUE(run.input->getKey(Key::Space));
    run.world.frame(kFrame);
    EXPECT_TRUE(run.input->getKeyUp(Key::Space));
    EXPECT_EQ(run.input->getAxis("Vertical"), 0.0f);
    EXPECT_EQ(run.input->acceleration().x, 0.0f);
    EXPECT_TRUE(run.runner->isFinished());
    // Reaching the end of the script sets no exit code.
    EXPECT_EQ(run.runner->exitCode(), std::nullopt);
}

// Each row is refused while the world is being built, before any frame. That holds for the action
// timed at @3 too, and for 1e99, which is a valid number but too large for a float.
TEST(InputActionsTest, BadArgumentsAreRefusedBeforeTheRun) {
    const std::pair<const char*, const char*> rows[] = {
        {"key-down Spcae\n", ":1: key-down: 'Spcae' is not a key"},
        {"@3 key-up space\n", "'space' is not a key"},
        {"axis Horizontal fast\n", "'fast' is not a number (or none)"},
        {"axis Sideways 1\n", "'Sideways' is not an axis"},
        {"tilt 1e99\n", "'1e99' is not a number"},
        {"tilt 0.5x\n", "'0.5x' is not a number"},
        {"axis Horizontal\n", "takes 2 argument(s)"},
        {"key-down A B\n", "takes 1 argument(s)"},
    };
    for (const auto& [text, message] : rows) {
        try {
            ScriptedWorld run(text);
            ADD_FAILURE() << text << ": accepted";
        } catch (const ScriptError& e) {
            EXPECT_THAT(e.what(), HasSubstr(message)) << text;
        }
    }
}

TEST(InputActionsTest, ARunWithoutInputSystemFailsClearly) {
    // The script itself is valid, so construction succeeds. The failure comes only when the action
    // runs and finds no InputSystem in the world.
    ScriptedWorld run("tilt 0.5\n", false);
    run.world.frame(kFrame);
    EXPECT_EQ(run.runner->exitCode(), kExitActionFailed);
    EXPECT_THAT(run.runner->message(), HasSubstr("this run has no input system"));
}

}  // namespace
}  // namespace velmoro::engine
