// The ad and share script actions: what they do on the simulated phone and how a line fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/script/script_runner.h"
#include "platform/platform_actions.h"
#include "tests/platform/platform_fixture.h"

namespace velmoro::platform {
namespace {

using ::testing::HasSubstr;
using testing::PlatformFixture;

// Builds a runner with the core actions, the platform's and one test action, and hands it to the
// world, which owns it from then on. The returned reference is good only while the world lives.
// Without a list, "focused?" still succeeds but records nothing.
engine::ScriptRunner& addScript(engine::World& world, const std::string& text,
                                std::vector<bool>* focusSeen = nullptr) {
    auto runner =
        std::make_unique<engine::ScriptRunner>(engine::parseScript(text, "t.script"), "t.script");
    engine::addCoreActions(*runner);
    addPlatformActions(*runner);
    // "focused?": what a line sees of the game's focus, as a tap on a widget would.
    runner->addAction("focused?", 0, 0, [focusSeen](engine::ScriptActionContext& ctx) {
        if (focusSeen != nullptr) focusSeen->push_back(ctx.world().hasFocus());
        return engine::ActionStatus::Done;
    });
    // Comes after the last action is added, so that the names used in the script are known when it
    // is checked.
    runner->validate();
    return world.addSubsystem(std::move(runner));
}

// Stops after 1000 frames, about 16.7 s of game time, so a script that hangs fails the caller's
// checks instead of blocking the test run.
void run(engine::World& world, engine::ScriptRunner& runner) {
    for (int i = 0; i < 1000 && !runner.isFinished(); ++i) world.frame(1.0f / 60.0f);
}

// An ad and a share sheet are both up in every row, so the script line alone decides which one is
// acted on and how it ends.
TEST(PlatformActionsTest, ActOnWhatIsOnScreen) {
    struct Row {
        const char* script;
        const char* logged;
    };
    const Row rows[] = {
        {"ad watch\n", "screen: full-screen ad closed at its end"},
        {"ad close\n", "screen: full-screen ad closed early"},
        {"share send\n", "share: sent to com.whatsapp"},
        {"share cancel\n", "share: cancelled"},
    };
    for (const Row& row : rows) {
        PlatformFixture f;
        f.device->showFullScreen({"ad", true, {}, {}});
        f.device->showShareSheet({"t", "s", "m", "com.whatsapp"});
        engine::ScriptRunner& runner = addScript(f.world, row.script);
        run(f.world, runner);
        // A script that ran through without a failure leaves no exit code; a failed line sets one,
        // as the failure test below checks.
        EXPECT_FALSE(runner.exitCode().has_value()) << row.script << runner.message();
        EXPECT_TRUE(f.hasLogged(row.logged)) << row.script;
    }
}

// A script may tap a widget right after closing an overlay. The focus therefore has to be back
// when the action is done, not a frame later.
TEST(PlatformActionsTest, TheNextLineInTheSameFrameFindsTheFocusBack) {
    for (const char* close : {"ad close", "ad watch", "share send", "share cancel"}) {
        PlatformFixture f;
        // Only one overlay is shown, because with both up the focus would stay away until the
        // second one is gone too.
        if (std::string_view(close).starts_with("ad")) {
            f.device->showFullScreen({"ad", true, {}, {}});
        } else {
            f.device->showShareSheet({"t", "s", "m", "com.whatsapp"});
        }
        f.frames(1);
        ASSERT_FALSE(f.world.hasFocus()) << close;
        std::vector<bool> seen;
        engine::ScriptRunner& runner =
            addScript(f.world, std::string(close) + "\nfocused?\n", &seen);
        // Exactly one frame, in which both lines must run. A second frame would hide a focus that
        // comes back late.
        f.frames(1);
        EXPECT_TRUE(runner.isFinished()) << close << runner.message();
        EXPECT_EQ(seen, std::vector<bool>{true}) << close;
    }
}

// The "skip" and "later" rows also have nothing on screen, yet they expect the usage message: a
// wrong word is reported ahead of a missing overlay.
TEST(PlatformActionsTest, FailTheLineWhenThereIsNothingToActOn) {
    const std::pair<const char*, const char*> rows[] = {
        {"ad watch\n", "no full-screen ad is on screen"},
        {"ad close\n", "no full-screen ad is on screen"},
        {"share send\n", "no share sheet is on screen"},
        {"ad skip\n", "write 'ad watch' or 'ad close'"},
        {"share later\n", "write 'share send' or 'share cancel'"},
    };
    for (const auto& [script, message] : rows) {
        PlatformFixture f;
        engine::ScriptRunner& runner = addScript(f.world, script);
        run(f.world, runner);
        EXPECT_EQ(runner.exitCode(), engine::kExitActionFailed) << script;
        EXPECT_THAT(runner.message(), HasSubstr(message));
    }
    // A world without the simulated platform.
    engine::World world;
    // This world is made without the fixture, which otherwise turns the echo off.
    world.log().setEchoToStderr(false);
    engine::ScriptRunner& runner = addScript(world, "ad close\n");
    run(world, runner);
    EXPECT_EQ(runner.exitCode(), engine::kExitActionFailed);
    EXPECT_THAT(runner.message(), HasSubstr("no simulated platform"));
}

}  // namespace
}  // namespace velmoro::platform
