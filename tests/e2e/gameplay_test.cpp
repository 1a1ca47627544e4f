// A level played end to end through the executable: driving into the finish, into a wall, onto
// a mine and off a jump, the panels and the rewards that follow, pause, focus, restart and next.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "run_velmoro.h"
#include "tree_json.h"

namespace velmoro::testing {
namespace {

// A straight road with its spawn point at the near end and, 14 m ahead, either a finish
// zone or a wall.
std::string straightLevel(bool isFinish) {
    // The choice is between two complete JSON objects. The finish is a trigger with no mesh, 3 m
    // deep around z = 14, so its near face is at z = 12.5. The wall is a solid cube 0.5 m deep.
    const std::string ahead =
        isFinish ? R"({"name": "Finish", "position": [0, 1, 14],
                      "components": [{"type": "BoxCollider", "isTrigger": true, "size": [6, 2, 3]}]})"
                 : R"({"name": "Wall", "position": [0, 1, 14], "scale": [8, 2, 0.5],
                      "components": [{"type": "MeshFilter", "mesh": "Cube"},
                                     {"type": "MeshRenderer"}, {"type": "BoxCollider"}]})";
    // This text stops after the comma behind Spawn_Point, so `ahead` has to be exactly one object
    // with no comma of its own, or the level does not parse.
    return R"({"name": "Straight", "children": [
        {"name": "Ground_Plane", "position": [0, -0.5, 30], "scale": [14, 1, 90],
         "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"},
                        {"type": "BoxCollider"}]},
        {"name": "Spawn_Point", "position": [0, 0.05, 0]}, )" +
           ahead + "]}";
}

// One run of the gameplay scene in a folder of its own.
class GameplayRun {
  public:
    // Runs `script` on level `level`; levelFile, when given, is played in its place.
    RunResult play(int level, const std::string& script, const std::string& levelFile = {},
                   std::vector<std::string> extra = {}) {
        // The level number is passed even when a level file replaces the layout, because the
        // reward, the stored keys and the events still follow the number.
        std::vector<std::string> args = {"--headless",
                                         "--data-dir",
                                         data(),
                                         "--scene",
                                         "2",
                                         "--level",
                                         std::to_string(level),
                                         "--car",
                                         "0",
                                         "--script",
                                         dir.write("run.script", script)};
        // An empty levelFile leaves the flag out, and the run then plays the level that the
        // content folder has for this number.
        if (!levelFile.empty()) {
            args.push_back("--level-file");
            args.push_back(dir.write("level.json", levelFile));
        }
        args.insert(args.end(), extra.begin(), extra.end());
        return runVelmoro(args);
    }
    // The run and the later `prefs get` must be given the same folder, or pref() would read a
    // store the run never wrote. Scripts, level files and dumps stay outside it.
    std::string data() const { return dir.str() + "/data"; }
    std::string file(const std::string& name) const { return (dir.path() / name).string(); }

    // The analytics events of the run, as "name:level_index".
    std::vector<std::string> events() const {
        // The order of the log is kept, so callers can check the sequence as well as the contents.
        // If the log cannot be opened the loop never runs and the list is empty. Each line has to
        // be a JSON object with a name and a whole-number level_index under values.
        std::vector<std::string> found;
        std::ifstream in(dir.path() / "data" / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            const Json event = Json::parse(line);
            found.push_back(event["name"].get<std::string>() + ":" +
                            std::to_string(event["values"]["level_index"].get<int>()));
        }
        return found;
    }
    // A stored integer (0 when absent) or text, read with `velmoro prefs get`.
    std::string pref(const std::string& key) const {
        // A failed lookup comes back as an empty string, which the tests use to tell a key that
        // was never written from one that holds a value. On success only the first line of the
        // output is kept, without its line break.
        const RunResult r = runVelmoro({"prefs", "--data-dir", data(), "get", key});
        return r.exitCode == 0 ? r.out.substr(0, r.out.find('\n')) : "";
    }

    // Every GameplayRun has its own folder, so the cases of a loop cannot see each other's coins,
    // times or events.
    ScratchDir dir;
};

// The prefix ends in a slash, so a path inside the window is appended as it is: "Total/Reward",
// not "/Total/Reward".
const std::string kWindow = "Panels/CompletePanel/Window/";

// This plays the real level 1, as no level file is given. The throttle is set once and held
// through all three pages, so after each OK the car drives on to the next marker without further
// input. The dump is taken when the complete panel appears, before the ad is closed.
TEST(GameplayRunTest, TheTutorialLevelThroughItsMarkersIntoTheFinish) {
    GameplayRun run;
    // Each marker freezes play on its page until the page's button is tapped.
    const RunResult r = run.play(1,
                                 "axis Vertical 1\n"
                                 "wait-active TutorialHUD/BrakePage 20\n"
                                 "expect inactive TutorialHUD/DriveHint\n"
                                 "+1 expect active TutorialHUD/BrakePage\n"
                                 "tap TutorialHUD/BrakePage/Window/OK\n"
                                 "expect active TutorialHUD/SteerHint\n"
                                 "wait-active TutorialHUD/SteerPage 20\n"
                                 "tap TutorialHUD/SteerPage/Window/OK\n"
                                 "expect inactive TutorialHUD/SteerHint\n"
                                 "wait-active TutorialHUD/CameraPage 20\n"
                                 "tap TutorialHUD/CameraPage/Window/OK\n"
                                 "wait-active Panels/CompletePanel 30\n"
                                 "axis Vertical none\n"
                                 "dump " +
                                     run.file("panel.json") +
                                     "\n"
                                     "expect inactive Panels/RatePanel\n"
                                     "+0.3 ad close\n");  // level 1: the completion ad
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Json panel = readJson(run.file("panel.json"));
    // The level reward is 25 + 5 x 1 = 30 coins for level 1.
    EXPECT_EQ(textAt(panel, kWindow + "LevelReward/Coins"), "30");
    // The player began with no coins, so the stored balance has to equal this one reward.
    EXPECT_EQ(run.pref("coins"), textAt(panel, kWindow + "Total/Reward"));
    // The stored key counts from 0 while the level number counts from 1: level 1 keeps its time
    // under "level0". The value is the same text the panel shows.
    EXPECT_EQ(run.pref("level0"), textAt(panel, kWindow + "Time/Seconds"));
    // The expression must match the whole text, so the level has to be finished in under a minute.
    EXPECT_THAT(run.pref("level0"), ::testing::MatchesRegex("00:[0-5][0-9]"));
    EXPECT_THAT(run.events(), ::testing::ElementsAre("level_start:1", "level_complete:1"));
}

// Both cases drive the same road and differ only in the level number, which decides whether the
// rate prompt or an ad follows the panel.
TEST(GameplayRunTest, ReachingTheFinishPaysAndShowsTheCompletePanelThenThePromptOrAd) {
    const struct {
        int level;
        const char* after;  // what follows the panel 0.15 s later
    } cases[] = {
        {5, "+0.3 expect active Panels/RatePanel\n"},  // every fifth level while not rated
        {6, "expect inactive Panels/RatePanel\n+0.3 ad close\n"},  // the completion ad
    };
    for (const auto& c : cases) {
        GameplayRun run;
        // The case's own steps come last, after the panel has been dumped and the throttle
        // released, so the figures checked below are those from the moment the panel appeared.
        const std::string script =
            "axis Vertical 1\n"
            "wait-active Panels/CompletePanel 30\n"
            "dump " +
            run.file("panel.json") +
            "\n"
            "expect inactive HUD\n"
            "axis Vertical none\n" +
            std::string(c.after);
        const RunResult r = run.play(c.level, script, straightLevel(true));
        ASSERT_EQ(r.exitCode, 0) << r.err;

        const Json panel = readJson(run.file("panel.json"));
        // The exact time is read from the GameManager component because the panel's clock shows
        // whole seconds, too coarse to work the time reward out again.
        const float secs = fieldAt(panel, "GameManager", "GameManager", "secs").get<float>();
        // These bounds also keep the division below sensible: between 1 and 10 seconds the time
        // reward lies between 5000 and 500 coins.
        EXPECT_GT(secs, 1.0f);
        EXPECT_LT(secs, 10.0f);
        // A first completion of level L pays 25 + 5 L and 5000 / t.
        EXPECT_EQ(textAt(panel, kWindow + "LevelReward/Coins"), std::to_string(25 + 5 * c.level));
        const int total = std::stoi(textAt(panel, kWindow + "Total/Reward"));
        // The tolerance of one coin allows for the total being a whole number. Level 6 in 3.7 s
        // gives 55 + 1351.35 = 1406.35, so a panel showing 1406 passes.
        EXPECT_NEAR(total, 25 + 5 * c.level + 5000.0f / secs, 1.0f);
        // Stored coins, balance and total agree only because this is the first reward in a fresh
        // folder.
        EXPECT_EQ(run.pref("coins"), std::to_string(total));
        EXPECT_EQ(textAt(panel, kWindow + "Balance/Balance"), std::to_string(total));
        // The key is one below the level number, so level 5 is stored under "level4".
        EXPECT_EQ(run.pref("level" + std::to_string(c.level - 1)),
                  textAt(panel, kWindow + "Time/Seconds"));
        // The restart test below sees "levels" written once Continue has been tapped. Here the run
        // ends with the panel still open, so the key must be absent.
        EXPECT_EQ(run.pref("levels"), "") << "completion alone records nothing";
        EXPECT_THAT(run.events(),
                    ::testing::ElementsAre("level_start:" + std::to_string(c.level),
                                           "level_complete:" + std::to_string(c.level)));
    }
}

// The wall stands where the other tests have the finish, so the same throttle now ends in the fail
// panel. Level 3 matters only for the stored key and the event.
TEST(GameplayRunTest, CrashingIntoAWallFailsTheLevel) {
    GameplayRun run;
    const RunResult r = run.play(3,
                                 "axis Vertical 1\n"
                                 "wait-active Panels/FailPanel 30\n"
                                 "expect inactive HUD\n"
                                 "expect inactive Panels/CompletePanel\n"
                                 "expect text Panels/FailPanel/Window/Message \"You hit a wall\"\n"
                                 "+0.3 ad close\n",  // the failure ad
                                 straightLevel(false));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // An empty string means the key was never written, which is stricter than a balance of 0.
    EXPECT_EQ(run.pref("coins"), "");
    EXPECT_EQ(run.pref("level2"), "");
    // The match is exact, so a level_complete event, or any other event after the start, would
    // fail the test.
    EXPECT_THAT(run.events(), ::testing::ElementsAre("level_start:3"));
}

// The straight road with the game's mine prop across it, 12 m ahead: its effect is the third
// child.
const std::string kMineLevel = R"({"name": "Straight", "children": [
    {"name": "Ground_Plane", "position": [0, -0.5, 30], "scale": [14, 1, 90],
     "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"},
                    {"type": "BoxCollider"}]},
    {"name": "Spawn_Point", "position": [0, 0.05, 0]},
    {"template": "props/mine", "name": "Mine_1", "position": [0, 0, 12]}]})";

// The blast is checked on both sides of the hit: inactive before the car arrives, active once the
// panel shows. Without the first check, an effect that was live from the start would pass. The
// object path begins with "Straight", the root name in the level file.
TEST(GameplayRunTest, DrivingOntoAMineSetsItOffAndFailsTheLevel) {
    GameplayRun run;
    const RunResult r = run.play(3,
                                 "axis Vertical 1\n"
                                 "expect inactive Straight/Mine_1/mine_blast\n"
                                 "wait-active Panels/FailPanel 30\n"
                                 "expect active Straight/Mine_1/mine_blast\n"
                                 "expect inactive HUD\n"
                                 "expect text Panels/FailPanel/Window/Message \"A mine went off\"\n"
                                 "+0.3 ad close\n",
                                 kMineLevel);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(run.pref("coins"), "");
    EXPECT_EQ(run.pref("level2"), "");
}

// A jump at the end of a short road: the car leaves it at about 4.3 s and falls from then on.
const std::string kCliffLevel = R"({"name": "Cliff", "children": [
    {"name": "Ground_Plane", "position": [0, -0.5, 5], "scale": [14, 1, 30],
     "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"},
                    {"type": "BoxCollider"}]},
    {"name": "Spawn_Point", "position": [0, 0.05, 0]},
    {"name": "jump_1", "position": [0, 0.55, 17.6], "scale": [7.2, 1.1, 3.2],
     "components": [{"type": "MeshFilter", "mesh": "Wedge"}, {"type": "MeshRenderer"},
                    {"type": "MeshCollider"}]}]})";

// With take-off at about 4.3 s, the five seconds run out at about 9.3 s. The check at 8 s comes
// after 3.7 s in the air and the one at 10.5 s after 6.2 s, so both keep more than a second's
// distance from the limit. Moving the jump or changing the car's speed means working these times
// out again.
TEST(GameplayRunTest, FiveSecondsAirborneOffAJumpFailTheLevel) {
    GameplayRun run;
    const RunResult r = run.play(3,
                                 "axis Vertical 1\n"
                                 "@8 expect active HUD\n"     // under 4 s in the air
                                 "@10.5 expect inactive HUD\n"  // about 6 s: failed
                                 "wait-active Panels/FailPanel 10\n"
                                 "expect text Panels/FailPanel/Window/Message "
                                 "\"The car was in the air too long\"\n"
                                 "+0.3 ad close\n",
                                 kCliffLevel);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(run.pref("level2"), "");
}

// The clock stands at 1.5 s when paused and still shows 00:01 at 4 s. After resuming it runs for
// 2.2 s more, to 3.7 s, and shows 00:03. Had it run through the pause it would show 00:06.
TEST(GameplayRunTest, PauseFreezesTheClockUntilResumed) {
    GameplayRun run;
    const RunResult r = run.play(2,
                                 "@1.5 tap HUD/TopBar/PauseButton\n"
                                 "expect active Panels/PausePanel\n"
                                 "+0.3 ad close\n"  // the pause ad
                                 "@4 expect text HUD/TopBar/ClockPanel/Clock 00:01\n"
                                 "tap Panels/PausePanel/Window/Resume\n"
                                 "expect inactive Panels/PausePanel\n"
                                 "@6.2 expect text HUD/TopBar/ClockPanel/Clock 00:03\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// Losing and regaining focus must not undo the pause. The two dumps a second apart are taken after
// focus is back, and a third follows Resume to show that the car can move again.
TEST(GameplayRunTest, FocusRegainedWithThePausePanelOpenKeepsTheGameFrozen) {
    GameplayRun run;
    // The car keeps its throttle all along: it moves exactly while time runs.
    const RunResult r = run.play(2,
                                 "@0.5 axis Vertical 1\n"
                                 "@1.5 tap HUD/TopBar/PauseButton\n"
                                 "+0.3 ad close\n"
                                 "focus lost\n"
                                 "+1 focus gained\n"
                                 "@4 dump " +
                                     run.file("paused.json") +
                                     "\n"
                                     "@5 dump " +
                                     run.file("later.json") +
                                     "\n"
                                     "expect text HUD/TopBar/ClockPanel/Clock 00:01\n"
                                     "expect active Panels/PausePanel\n"
                                     "tap Panels/PausePanel/Window/Resume\n"
                                     "+0.5 dump " +
                                     run.file("resumed.json") + "\n",
                                 straightLevel(false));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Only the root objects are searched, since the car is a root of the tree. The third number of
    // its position is the distance along the road.
    const auto carZ = [&](const std::string& file) {
        const Json tree = readJson(run.file(file));
        for (const Json& root : tree["objects"]) {
            if (root["name"] == "car0") return root["position"][2].get<float>();
        }
        // A missing car gives a value behind the start, so the first check below fails rather than
        // two missing cars comparing as equal.
        return -1.0f;
    };
    // The car must have moved before the pause, or the equality on the next line would prove
    // nothing.
    EXPECT_GT(carZ("paused.json"), 0.1f);
    // Exact equality is right here: with time frozen the position must not change at all.
    EXPECT_EQ(carZ("later.json"), carZ("paused.json"));
    EXPECT_GT(carZ("resumed.json"), carZ("later.json"));
}

// Restart and Continue both load scene 2 again, so wait-scene names the same scene twice. The
// clock at 00:00 shows that the restart began afresh, and the events tell the two loads apart:
// level_start:2 comes a second time after Restart, level_start:3 after Continue.
TEST(GameplayRunTest, RestartPlaysTheLevelAgainAndContinueGoesOn) {
    GameplayRun run;
    const RunResult r = run.play(2,
                                 "@2 tap HUD/TopBar/PauseButton\n"
                                 "+0.3 ad close\n"
                                 "+0.1 tap Panels/PausePanel/Window/Restart\n"
                                 "wait-scene 2\n"
                                 "+0.2 expect text HUD/TopBar/ClockPanel/Clock 00:00\n"
                                 "axis Vertical 1\n"
                                 "wait-active Panels/CompletePanel 30\n"
                                 "axis Vertical none\n"
                                 "+0.3 ad close\n"
                                 "+0.1 tap Panels/CompletePanel/Window/Continue\n"
                                 "wait-scene 2\n"
                                 "+0.5 expect pref levels = 2\n",
                                 straightLevel(true));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(run.events(), ::testing::ElementsAre("level_start:2", "level_start:2",
                                                     "level_complete:2", "level_start:3"));
}

// Each kind of rewarded video is tried watched and closed early, so the closed case shows that
// tapping the button alone earns nothing.
TEST(GameplayRunTest, RewardedVideosPayOnlyWhenWatchedToTheEnd) {
    const struct {
        bool isFinish;       // the finish (double reward) or the wall (skip the level)
        const char* button;  // on the panel that follows
        const char* ending;  // "ad watch" or "ad close"
        // Completion itself pays once and a watched video adds twice the total: with a total of
        // 1300, "coins" ends at 3900, or at 1300 if the video is closed.
        int rewardsPaid;     // times the level's total reward ends in "coins"
        const char* levels;  // "levels" afterwards ("" when never written)
        bool isNextLevel;    // the run went on to level 5
    } cases[] = {
        {true, "Panels/CompletePanel/Window/DoubleReward", "ad watch", 3, "", false},
        {true, "Panels/CompletePanel/Window/DoubleReward", "ad close", 1, "", false},
        {false, "Panels/FailPanel/Window/Skip", "ad watch", 0, "4", true},
        {false, "Panels/FailPanel/Window/Skip", "ad close", 0, "", false},
    };
    for (const auto& c : cases) {
        GameplayRun run;
        const std::string panel = c.isFinish ? "Panels/CompletePanel" : "Panels/FailPanel";
        // Two ads follow each other here. The first "ad close" ends the one that comes with the
        // panel, and only then is the button tapped. The case's ending then applies to the
        // rewarded video. The last second leaves time for the next level to load where one
        // follows.
        const RunResult r = run.play(4,
                                     "axis Vertical 1\n"
                                     "wait-active " +
                                         panel +
                                         " 30\n"
                                         "axis Vertical none\n"
                                         "dump " +
                                         run.file("panel.json") +
                                         "\n"
                                         "+0.3 ad close\n"
                                         "+0.1 tap " +
                                         std::string(c.button) +
                                         "\n"
                                         "+0.3 " +
                                         c.ending +
                                         "\n"
                                         "+1 expect active GameManager\n",
                                     straightLevel(c.isFinish));
        ASSERT_EQ(r.exitCode, 0) << c.button << " " << c.ending << ": " << r.err;
        // This is read in the wall cases too, where the complete panel is not showing, so the text
        // must be found in the dump even there. It is turned into a number only for the finish.
        const std::string total =
            textAt(readJson(run.file("panel.json")), kWindow + "Total/Reward");
        const int paid = c.isFinish ? std::stoi(total) * c.rewardsPaid : 0;
        // No coins paid means the key is absent, not stored as 0.
        EXPECT_EQ(run.pref("coins"), paid == 0 ? "" : std::to_string(paid)) << c.ending;
        EXPECT_EQ(run.pref("levels"), c.levels) << c.ending;
        // The last event tells whether the run moved on: only the skip that was watched to the end
        // may finish with the start of level 5.
        EXPECT_EQ(run.events().back() == "level_start:5", c.isNextLevel) << c.ending;
    }
}

}  // namespace
}  // namespace velmoro::testing
