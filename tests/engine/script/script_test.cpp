// Scripts: reading them, timing the actions, and how a run ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/prefs/memory_store.h"
#include "engine/script/script_runner.h"

namespace velmoro::engine {
namespace {

using ::testing::HasSubstr;

// Checks one script that mixes both kinds of time, comments, an empty line, quotes and a Windows
// line ending.
TEST(ScriptParseTest, ReadsTimesActionsArgumentsAndComments) {
    const auto lines = parseScript(
        "# a comment\n"
        "@1.5 clock +25h   # trailing comment\n"
        "\n"
        "+0.25 expect pref name = \"two words # not a comment\"\n"
        "quit\r\n",
        "t.script");
    // Five lines of text give three entries, as the comment line and the empty line give none.
    ASSERT_EQ(lines.size(), 3u);
    // Numbers count the lines of the text from 1, skipped ones included, so that messages point to
    // the right place.
    EXPECT_EQ(lines[0].number, 2);
    EXPECT_EQ(lines[0].timing, ScriptLine::Timing::Absolute);
    EXPECT_DOUBLE_EQ(lines[0].seconds, 1.5);
    EXPECT_EQ(lines[0].action, "clock");
    // "+25h" looks like a relative time, but only the first word of a line is read as one.
    EXPECT_EQ(lines[0].args, std::vector<std::string>{"+25h"});
    EXPECT_EQ(lines[1].timing, ScriptLine::Timing::Relative);
    // Inside quotes the spaces and the '#' belong to the argument, and the quotes themselves are
    // dropped.
    EXPECT_EQ(lines[1].args.back(), "two words # not a comment");
    // The '\r' must go, or the action would be "quit\r" and match nothing.
    EXPECT_EQ(lines[2].action, "quit");
    EXPECT_DOUBLE_EQ(lines[2].seconds, 0.0);
}

TEST(ScriptParseTest, BadLinesNameTheirLine) {
    // The first row puts its fault on the second line, to show that the number is counted and not
    // fixed.
    const std::pair<const char*, const char*> rows[] = {
        {"quit\n@x quit\n", "t.script:2: '@x' is not a time"},
        {"@-1 quit\n", "'@-1' is not a time"},
        {"+2\n", "t.script:1: a time with no action"},
        {"expect pref \"open\n", "a quoted argument is not closed"},
    };
    for (const auto& [text, expected] : rows) {
        try {
            parseScript(text, "t.script");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const ScriptError& e) {
            EXPECT_THAT(e.what(), HasSubstr(expected));
        }
    }
}

// Holds a world with preferences in memory. start() turns text into a running script and run()
// drives the frames.
class ScriptRunTest : public ::testing::Test {
  protected:
    ScriptRunTest() {
        world.setPrefs(&prefs);
        world.log().setEchoToStderr(false);
    }
    ScriptRunner& start(const std::string& text) {
        auto runner = std::make_unique<ScriptRunner>(parseScript(text, "t.script"), "t.script");
        // Must come before validate(), which refuses actions it does not know.
        addCoreActions(*runner);
        runner->validate();
        // The world takes ownership, and the reference returned is to the runner it now holds.
        return world.addSubsystem(std::move(runner));
    }
    // Runs frames until the script ends (or a limit); returns the frames run.
    int run(ScriptRunner& runner, int limit = 10000) {
        int frames = 0;
        // A script can end by itself or by asking the world to quit. The limit stops one that does
        // neither: 10000 frames are about 167 s of game time.
        while (!runner.isFinished() && !world.isQuitRequested() && frames < limit) {
            world.frame(1.0f / 60.0f);
            ++frames;
        }
        return frames;
    }

    // Declared before the world, which holds a pointer to it, so it is destroyed after it.
    MemoryPreferenceStore prefs;
    World world;
};

TEST_F(ScriptRunTest, ActionsRunAtTheirTimes) {
    world.clock().set(*fromLocal({2026, 12, 23, 10, 0, 0, 0}));
    // "@1" counts from the start and "+1" from the action before, so the second move falls at 2 s.
    ScriptRunner& runner = start("@1 clock +25h\n+1 clock -2d\n");
    const int frames = run(runner);
    // 2 s of unscaled time at 60 frames a second.
    EXPECT_NEAR(frames, 120, 1);
    // Running out of lines without "quit" ends the script but sets no exit code.
    EXPECT_FALSE(runner.exitCode().has_value());
    // 10:00 on the 23rd, +25h, then -2d, plus the two seconds the frames took.
    LocalDateTime now = toLocal(world.clock().now());
    now.microsecond = 0;  // frame times summed in floating point
    // 23rd 10:00 plus 25 hours is the 24th 11:00, two days back is the 22nd 11:00, and the frames
    // add 2 s.
    EXPECT_EQ(now, (LocalDateTime{2026, 12, 22, 11, 0, 2, 0}));
}

struct EndCase {
    const char* script;
    // In these rows 4 means an expectation was false, and 3 that a line could not be carried out
    // or waited too long.
    int exitCode;
    const char* message;
};

// Test names show the row, not its bytes.
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.script;
}

// Each row: a script and how its run must end.
const EndCase kEndCases[] = {
    // a missing int key compares as 0
    {"expect pref coins = 0\nexpect pref coins < 1\nquit\n", 0, ""},
    // a stored int compared as an int
    {"expect pref levels >= 4\n", 0, ""},
    {"expect pref levels = 5\n", 4, "line 1: expected pref levels = 5, found 4"},
    {"expect pref name = Ann\n", 0, ""},
    {"expect pref name != Ann\n", 4, "found \"Ann\""},
    {"expect pref volume > 0.4\n", 0, ""},
    {"expect pref levels = four\n", 3, "levels holds an int; 'four' is not one"},
    {"expect pref levels ~ 4\n", 3, "'~' is not a comparison"},
    {"wait-scene Nowhere 0.5\n", 3, "scene Nowhere was not active after 0.5 s"},
    {"clock +5x\n", 3, "'+5x' is not a clock move"},
    {"focus sideways\n", 3, "write 'focus lost' or 'focus gained'"},
};

class ScriptEndTest : public ScriptRunTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ScriptEndTest, EndsWithItsExitCode) {
    // The stored values the rows count on: an int, a text and a float. "coins" is left unset on
    // purpose.
    prefs.setInt("levels", 4);
    prefs.setString("name", "Ann");
    prefs.setFloat("volume", 0.5f);
    ScriptRunner& runner = start(GetParam().script);
    run(runner);
    // A script that runs out has no exit code and counts as 0, the same as one that quits
    // normally.
    EXPECT_EQ(runner.exitCode().value_or(0), GetParam().exitCode) << GetParam().script;
    // An empty expected message matches anything, so rows that succeed check the exit code alone.
    EXPECT_THAT(runner.message(), HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(Rows, ScriptEndTest, ::testing::ValuesIn(kEndCases));

// Validation finds these faults before a frame runs, so a typing error late in a long script shows
// at once. "expect" is looked up with its second word, and "expect pref" needs a key, a comparison
// and a value.
TEST_F(ScriptRunTest, ValidationNamesUnknownActionsAndWrongArgumentCounts) {
    const std::pair<const char*, const char*> rows[] = {
        {"fly away\n", "t.script:1: unknown action 'fly'"},
        {"quit\nexpect colour x\n", "t.script:2: unknown expectation 'expect colour'"},
        {"clock\n", "clock takes 1 argument(s), found 0"},
        {"expect pref coins =\n", "expect pref takes 3 argument(s), found 2"},
    };
    for (const auto& [text, expected] : rows) {
        // Built without start(), so the runner never reaches the world and validate() can be
        // called inside the try.
        ScriptRunner runner(parseScript(text, "t.script"), "t.script");
        addCoreActions(runner);
        try {
            runner.validate();
            ADD_FAILURE() << "accepted: " << text;
        } catch (const ScriptError& e) {
            EXPECT_THAT(e.what(), HasSubstr(expected));
        }
    }
}

}  // namespace
}  // namespace velmoro::engine
