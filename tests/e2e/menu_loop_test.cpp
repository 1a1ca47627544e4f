// The menu and the whole loop, played through the executable with taps on the real widgets: a
// fresh install from the garage into level 1, on to level 2 and 3 and home again with level 3
// playable; buying a car with exactly enough coins; a paint choice seen on the car in the
// level; the share reward paid once.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <nlohmann/json.hpp>

#include "run_velmoro.h"
#include "tree_json.h"

namespace velmoro::testing {
namespace {

// A script with {garage} and {levels} standing for the garage's widgets and the level buttons.
std::string script(std::string text) {
    // Works on the by-value parameter through the reference capture, so the caller's text stays as
    // it was.
    const auto replaceAll = [&](const std::string& token, const std::string& value) {
        // The search goes on after the inserted value, so a value that contained its own token
        // could not loop for ever.
        for (std::size_t at = text.find(token); at != std::string::npos;
             at = text.find(token, at + value.size())) {
            text.replace(at, token.size(), value);
        }
    };
    // With these, "tap {levels}/0" becomes "tap Canvas/LevelWindow/Window/Scroll/Levels/0". Other
    // words in braces are left alone, which lets loopScript fill in its moves afterwards.
    replaceAll("{garage}", "Canvas/Garage");
    replaceAll("{levels}", "Canvas/LevelWindow/Window/Scroll/Levels");
    return text;
}

// A straight road from the spawn point into a finish zone 14 m ahead.
const char* kStraightLevel = R"({"name": "Straight", "children": [
    {"name": "Ground_Plane", "position": [0, -0.5, 30], "scale": [14, 1, 90],
     "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"},
                    {"type": "BoxCollider"}]},
    {"name": "Spawn_Point", "position": [0, 0.05, 0]},
    {"name": "Finish", "position": [0, 1, 14],
     "components": [{"type": "BoxCollider", "isTrigger": true, "size": [6, 2, 3]}]}]})";

// Level 1 is the tutorial: each marker's page waits for its button.
const char* kPlayTutorial =
    "axis Vertical 1\n"
    "wait-active TutorialHUD/BrakePage 20\n"
    "+1 tap TutorialHUD/BrakePage/Window/OK\n"
    "wait-active TutorialHUD/SteerPage 20\n"
    "tap TutorialHUD/SteerPage/Window/OK\n"
    "wait-active TutorialHUD/CameraPage 20\n"
    "tap TutorialHUD/CameraPage/Window/OK\n"
    "wait-active Panels/CompletePanel 30\n"
    "axis Vertical none\n"
    "+0.3 ad close\n";

// One player's install in a folder of its own, starting in the menu.
class MenuRun {
  public:
    // Every call uses the same data directory, so a second play on one MenuRun goes on with the
    // progress of the first. Scene 1 is the menu; passing 0 starts from the intro.
    RunResult play(const std::string& script, std::vector<std::string> extra = {}, int scene = 1) {
        std::vector<std::string> args = {"--headless",
                                         "--data-dir",
                                         data(),
                                         "--scene",
                                         std::to_string(scene),
                                         "--script",
                                         dir.write("run.script", script)};
        // Added last, after the script, so a test can give options such as a level file without
        // repeating the common ones.
        args.insert(args.end(), extra.begin(), extra.end());
        return runVelmoro(args);
    }
    // A folder below the scratch directory keeps the player's data apart from the scripts, dumps
    // and pictures the tests put beside it.
    std::string data() const { return dir.str() + "/data"; }
    std::string file(const std::string& name) const { return (dir.path() / name).string(); }
    // Asks a new process for the value, so it sees what was really saved once the game has ended.
    // Only the first line is kept, without its newline, and a get that fails gives no value
    // instead of failing the test.
    std::string pref(const std::string& key) const {
        const RunResult r = runVelmoro({"prefs", "--data-dir", data(), "get", key});
        return r.exitCode == 0 ? r.out.substr(0, r.out.find('\n')) : "";
    }
    // ASSERT needs a function that returns void, and it leaves only this helper: the test is
    // marked as failed but goes on after the call.
    void setPref(const std::string& key, const std::string& value) const {
        ASSERT_EQ(runVelmoro({"prefs", "--data-dir", data(), "set", key, "int", value}).exitCode,
                  0);
    }
    // Reads the log of events, one JSON object to a line, and keeps the level numbers in the order
    // they were written. A missing log gives an empty list, which then fails the caller's
    // comparison.
    std::vector<std::string> levelStarts() const {
        std::vector<std::string> found;
        std::ifstream in(dir.path() / "data" / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            const Json event = Json::parse(line);
            if (event["name"] == "level_start") {
                // Turned into text so that callers can compare with plain lists such as "1", "2".
                found.push_back(std::to_string(event["values"]["level_index"].get<int>()));
            }
        }
        return found;
    }

    // Public, so that tests can write level files and scripts next to the install.
    ScratchDir dir;
};

TEST(MenuLoopTest, AFreshInstallPlaysOnFromLevelOneAndComesHomeToLevelThree) {
    MenuRun run;
    // The level file replaces level 2 with a short straight road, so holding the throttle is
    // enough to finish it without steering.
    const std::string levelTwo = run.dir.write("straight.json", kStraightLevel);
    const RunResult r = run.play(script(R"(wait-scene 1
+0.5 expect text {garage}/Coins/Amount 0
tap {garage}/Select
expect active Canvas/LevelWindow
tap {levels}/0
expect active Canvas/Loading
wait-scene 2
)") + kPlayTutorial +
                                     script(R"(+0.1 tap Panels/CompletePanel/Window/Continue
wait-scene 2
+0.5 expect pref levels = 1
axis Vertical 1
wait-active Panels/CompletePanel 30
axis Vertical none
+0.3 ad close
+0.1 tap Panels/CompletePanel/Window/Continue
wait-scene 2
+0.5 expect pref levels = 2
tap HUD/TopBar/PauseButton
+0.3 ad close
+0.1 tap Panels/PausePanel/Window/Home
wait-scene 1
# with a level done, the calendar window opens by itself
+0.5 expect active DailyRewards/Window/Panel
tap DailyRewards/Window/Panel/CloseWindow
tap {garage}/Select
dump )" + run.file("menu.json") + R"(
tap {levels}/2
wait-scene 2
+0.5 quit
)"),
                                 {"--level", "2", "--level-file", levelTwo});
    // Each wait and expectation inside the script counts towards this code. The test stops here on
    // failure because the dump may not have been written.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The first three starts come from playing on; the second 3 comes from the tap on button 2 in
    // the menu, since buttons count from zero.
    EXPECT_THAT(run.levelStarts(), ::testing::ElementsAre("1", "2", "3", "3"));

    const Json menu = readJson(run.file("menu.json"));
    // The dump was taken before level 3 was started again, but that start quits after half a
    // second, so the saved balance can still be compared with the amount shown in the garage.
    const std::string coins = run.pref("coins");
    // A missing entry gives no digits, and stoi then throws, so this also fails when no coins were
    // ever saved.
    EXPECT_GT(std::stoi(coins), 0);
    EXPECT_EQ(fieldAt(menu, script("{garage}/Coins/Amount"), "Text", "text"), coins);
    // Levels 1 to 3 are playable, level 3 carries the highlight, level 4 is locked.
    const auto button = [&](int n, const std::string& field) {
        // Buttons are named from zero: n = 2 is the button of level 3.
        return fieldAt(menu, script("{levels}/") + std::to_string(n), "Button", field);
    };
    // Expects true for n = 0, 1 and 2 and false for n = 3, the first locked level.
    for (int n = 0; n < 4; ++n) EXPECT_EQ(button(n, "isInteractable"), n < 3) << "level " << n + 1;
    // The highlight is read from the menu's own component, so a new colour in the scene does not
    // break the test.
    const Json highlight = fieldAt(menu, "MainMenu", "MainMenu", "levelButtonColor");
    // Stops before the lookups below if the button carries no block of colours.
    ASSERT_TRUE(button(2, "colors").is_object());
    EXPECT_EQ(button(2, "colors")["normal"], highlight);
    // Without this, a menu that gave every button the highlight would pass.
    EXPECT_NE(button(1, "colors")["normal"], highlight);
}

// The whole loop without the pointer: intro, garage, a car on and back, the level list, level
// 1 (the tutorial) to its end, on to level 2, paused there, home, the quit panel and out. The
// words in braces are the player's moves, played on the keys or on a pad.
const char* kLoopWithoutPointer = R"(wait-scene 1 20
+0.5 expect active {garage}/Select
{right}
{up}
{confirm}
+0.2 expect active Garage/Turntable/Vehicles/Car1
expect active {garage}/Buy
{left}
{confirm}
+0.2 expect active Garage/Turntable/Vehicles/Car0
{confirm}
+0.2 expect active Canvas/LevelWindow
{confirm}
wait-scene 2
{gas}
wait-active TutorialHUD/BrakePage 20
+1 expect active TutorialHUD/BrakePage
{confirm}
wait-active TutorialHUD/SteerPage 20
{confirm}
wait-active TutorialHUD/CameraPage 20
{confirm}
wait-active Panels/CompletePanel 30
{no-gas}
# the completion ad, then on to level 2
+0.5 expect active Panels/CompletePanel
{back}
{confirm}
wait-scene 2
+0.5 expect pref levels = 1
{pause}
+0.2 expect active Panels/PausePanel
# the pause ad
+0.3 expect active Panels/PausePanel
{back}
{down}
{right}
{confirm}
wait-scene 1
# with a level done, the calendar window opens by itself
+0.5 expect active DailyRewards/Window
{back}
+0.1 expect inactive DailyRewards/Window
{back}
+0.1 expect active Canvas/QuitPanel
# the quit ad
+0.5 expect active Canvas/QuitPanel
{back}
{right}
{confirm}
# quitting ends the run before this
+2 expect active Canvas/LockPanel
)";

// The loop's moves as lines of a script: each press goes down and comes up a frame later.
std::string loopScript(const std::map<std::string, std::string>& moves) {
    // The widget paths go in first; what is left in braces is then the moves.
    std::string text = script(kLoopWithoutPointer);
    for (const auto& [move, lines] : moves) {
        // The braces are part of the token, so replacing "{gas}" cannot touch "{no-gas}". A move
        // missing from the map would stay in the script as it is. The lines put in hold no braces,
        // so the order of the map does not matter.
        const std::string token = "{" + move + "}";
        for (std::size_t at = text.find(token); at != std::string::npos;
             at = text.find(token, at + lines.size())) {
            text.replace(at, token.size(), lines);
        }
    }
    return text;
}

// For Enter this gives "+0.1 key-down Enter" and then "key-up Enter". There is no newline at the
// end because each move stands on a line of its own in the loop's text. The delay keeps one press
// apart from the step before it.
std::string keyPress(const std::string& key) {
    return "+0.1 key-down " + key + "\nkey-up " + key;
}

// The same shape as keyPress, so either kind of press can stand for the same move.
std::string padPress(const std::string& button) {
    return "+0.1 pad-down " + button + "\npad-up " + button;
}

// Plays the loop from the intro, with level 2 a short straight road.
void expectLoopPlays(const std::map<std::string, std::string>& moves) {
    MenuRun run;
    const std::string levelTwo = run.dir.write("straight.json", kStraightLevel);
    // Starts in scene 0, so the intro has to lead to the menu by itself within the 20 s the
    // script's first line allows.
    const RunResult r = run.play(loopScript(moves), {"--level", "2", "--level-file", levelTwo}, 0);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Two levels are started but level 2 is left from its pause panel, so only level 1 counts as
    // done and the saved number stays at 1.
    EXPECT_THAT(run.levelStarts(), ::testing::ElementsAre("1", "2"));
    EXPECT_EQ(run.pref("levels"), "1");
}

// Two keys do double duty. The up arrow moves the focus in the menu and drives in the level;
// Escape closes ads and windows and also pauses. The throttle is one long hold: it goes down at
// {gas} and comes up at {no-gas}, so the tutorial pages are confirmed while it is still held.
TEST(MenuLoopTest, TheWholeLoopPlaysOnTheKeysAlone) {
    expectLoopPlays({{"right", keyPress("RightArrow")},
                     {"left", keyPress("LeftArrow")},
                     {"up", keyPress("UpArrow")},
                     {"down", keyPress("DownArrow")},
                     {"confirm", keyPress("Enter")},
                     {"back", keyPress("Escape")},
                     {"pause", keyPress("Escape")},
                     {"gas", "key-down UpArrow"},
                     {"no-gas", "key-up UpArrow"}});
}

// Right and up use the D-pad while left and down use the stick, so one run covers both. The stick
// goes back to 0 after each push, so that the next push starts from rest. Down is the negative
// side of LeftY.
TEST(MenuLoopTest, TheWholeLoopPlaysOnAPadAlone) {
    // The D-pad and the left stick both move the focus; the right trigger drives.
    expectLoopPlays({{"right", padPress("DPadRight")},
                     {"left", "+0.1 pad-axis LeftX -1\n+0.1 pad-axis LeftX 0"},
                     {"up", padPress("DPadUp")},
                     {"down", "+0.1 pad-axis LeftY -0.9\n+0.1 pad-axis LeftY 0"},
                     {"confirm", padPress("A")},
                     {"back", padPress("B")},
                     {"pause", padPress("Start")},
                     {"gas", "pad-axis RightTrigger 1"},
                     {"no-gas", "pad-axis RightTrigger 0"}});
}

TEST(MenuLoopTest, ACarIsBoughtWithExactlyEnoughCoinsAndStaysBought) {
    MenuRun run;
    // Exactly the price the script reads on the Buy button two cars on, so a shop that asked for
    // more than the price would fail here.
    run.setPref("coins", "7500");
    // After the purchase the balance is 0, so buying the car after it must open the lock panel and
    // leave the number of cars at 2.
    const RunResult r = run.play(script(R"(wait-scene 1
+0.5 tap {garage}/Next
tap {garage}/Next
expect text {garage}/Buy/Face/Price 7500
expect inactive {garage}/Select
tap {garage}/Buy
expect inactive Canvas/LockPanel
expect pref coins = 0
expect pref vehicle2 = 1
expect pref cars = 2
expect text {garage}/Coins/Amount 0
expect active {garage}/Select
# the next car costs more than nothing
tap {garage}/Next
tap {garage}/Buy
expect active Canvas/LockPanel
tap Canvas/LockPanel/Window/Close
expect inactive Canvas/LockPanel
expect pref cars = 2
)"));
    // The second start relies on the purchase, so nothing after this would mean much if it had
    // failed.
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // The next start shows the bought car, selected.
    const RunResult again = run.play(script(R"(wait-scene 1
+0.5 expect active Garage/Turntable/Vehicles/Car2
expect inactive Garage/Turntable/Vehicles/Car3
expect active {garage}/Select
expect inactive {garage}/Buy
)"));
    // This run is a new process on the same data directory, so both the ownership and the choice
    // of car must have been saved.
    EXPECT_EQ(again.exitCode, 0) << again.err;
}

TEST(MenuLoopTest, TheShareRewardIsPaidOnce) {
    MenuRun run;
    // Sending pays 500 and takes the badge away. The second time the share is cancelled, and the
    // balance must still be 500.
    const RunResult r = run.play(script(R"(wait-scene 1
+0.5 expect active {garage}/TopRight/Share/Badge
tap {garage}/TopRight/Share
+0.2 share send
+0.2 expect pref coins = 500
expect pref share = 1
expect inactive {garage}/TopRight/Share/Badge
tap {garage}/TopRight/Share
+0.2 share cancel
+0.2 expect pref coins = 500
)"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Looks at the badge after a restart, which it can only pass if the reward was remembered in
    // the saved data.
    const RunResult again = run.play(script(R"(wait-scene 1
+0.5 expect inactive {garage}/TopRight/Share/Badge
)"));
    EXPECT_EQ(again.exitCode, 0) << again.err;
}

TEST(MenuLoopTest, TheMenusRewardedVideoPays250) {
    MenuRun run;
    // A new install starts without coins, so 250 is the whole payment. The stored balance and the
    // amount on screen are checked separately, since one could change without the other.
    const RunResult r = run.play(script(R"(wait-scene 1
+1 tap {garage}/FreeCoins
+0.3 ad watch
+0.3 expect pref coins = 250
expect text {garage}/Coins/Amount 250
)"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(MenuLoopTest, TheDailyGiftPaysThenFallsDueAgainADayLater) {
    MenuRun run;
    // Pays 500, writes the dump while the gift is waiting, then moves the clock on a day and
    // collects again for a total of 1000. The pause after the clock step gives the timer time to
    // change its text.
    const RunResult r = run.play(script(R"(wait-scene 1
+0.5 expect text {garage}/DailyGift/Timer "Collect Reward!!"
tap {garage}/DailyGift
expect pref coins = 500
+1.5 dump )" + run.file("waiting.json") +
                                        R"(
clock +24h
+1.5 expect text {garage}/DailyGift/Timer "Collect Reward!!"
tap {garage}/DailyGift
expect pref coins = 1000
)"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Json waiting = readJson(run.file("waiting.json"));
    // The dump comes from between the two claims, when the button must not take a tap.
    EXPECT_EQ(fieldAt(waiting, script("{garage}/DailyGift"), "Button", "isInteractable"), false);
    // The dump is taken 1.5 s after the claim, so about 23:59:58 is left of the 24 hours.
    // Accepting 55 to 59 leaves a few seconds of slack for a slow step.
    EXPECT_THAT(
        fieldAt(waiting, script("{garage}/DailyGift/Timer"), "Text", "text").get<std::string>(),
        ::testing::MatchesRegex("23:59:5[5-9]"));
}

TEST(MenuLoopTest, CalendarDaysFollowOnDayByDayAndStartOverAfterTwoDays) {
    MenuRun run;
    // The first day pays 100 and the second 200, which makes 300. The last step of the clock is 49
    // hours, one past two days, so the count goes back to 1 and pays 100 again, making 400. The
    // Claim button must be gone between claims.
    const RunResult r = run.play(script(R"(wait-scene 1
# no level done yet: the window waits for its button
+0.5 expect inactive DailyRewards/Window
tap {garage}/TopRight/Calendar
tap DailyRewards/Window/Panel/Claim
expect pref LastReward = 1
expect pref coins = 100
+0.1 expect text {garage}/Coins/Amount 100
tap DailyRewards/Window/RewardPanel/Box/Ok
expect inactive DailyRewards/Window/Panel/Claim
clock +24h
+1 tap DailyRewards/Window/Panel/Claim
expect pref LastReward = 2
expect pref coins = 300
tap DailyRewards/Window/RewardPanel/Box/Ok
# two days without a claim break the streak
clock +49h
+1 tap DailyRewards/Window/Panel/Claim
expect pref LastReward = 1
expect pref coins = 400
tap DailyRewards/Window/RewardPanel/Box/Ok
tap DailyRewards/Window/Panel/CloseWindow
expect inactive DailyRewards/Window
)"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// Blue-dominant pixels of a picture: the blue paint shows as thousands of them.
long bluePixels(const std::string& file) {
    int width = 0;
    int height = 0;
    int channels = 0;
    // Asking for 3 channels makes every pixel three bytes even if the picture has an alpha
    // channel, which the step of 3 below depends on. The channel count given back is the file's
    // own and is not used.
    unsigned char* pixels = stbi_load(file.c_str(), &width, &height, &channels, 3);
    // Returns -1 for a picture that cannot be read, so the caller can tell it from one with no
    // blue, which gives 0.
    if (pixels == nullptr) return -1;
    long count = 0;
    for (int i = 0; i < width * height * 3; i += 3) {
        const int r = pixels[i];
        const int g = pixels[i + 1];
        const int b = pixels[i + 2];
        // A pixel of 40, 60, 120 counts, since 120 is above both 90 and 85. A pale 150, 170, 190
        // does not, because 190 is not above 200. The margins keep greys and light tints out.
        if (b > r + 50 && b > g + 25) ++count;
    }
    // The pixels were allocated by stb_image and have to be given back through its own function.
    stbi_image_free(pixels);
    return count;
}

// Dragging across the garage turns its camera: the drag area takes the finger and lets the
// orbit follow it, far faster than the idle drift of 2 degrees a second.
TEST(MenuLoopTest, DraggingTheGarageTurnsItsCamera) {
    MenuRun run;
    const std::string before = run.file("before.json");
    const std::string after = run.file("after.json");
    // Both dumps come from one run, just before and just after the drag, so the difference between
    // them holds little besides the drag itself.
    const RunResult r = run.play(script("wait-scene 1\n+0.5 dump " + before +
                                        "\ndrag {garage}/DragArea 400 0 1\ndump " + after + "\n"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The camera's world yaw, from the dump's pose of it.
    const auto yaw = [](const std::string& file) {
        const Json tree = readJson(file);
        for (const Json& root : tree["objects"]) {
            if (root["name"] != "GarageCamera") continue;
            for (const Json& child : root["children"]) {
                // The rotation is three angles, and the middle one is the turn about the vertical
                // axis.
                if (child["name"] == "Main Camera") return child["rotation"][1].get<float>();
            }
        }
        // The lambda has to return a number, so a missing camera is recorded as a failure here and
        // 0 is handed back.
        ADD_FAILURE() << "no garage camera in " << file;
        return 0.0f;
    };
    // At 2 degrees a second the drift would need 10 s to reach 20 degrees, far longer than the
    // drag lasts. The difference is signed, so the camera must also turn in the expected
    // direction.
    EXPECT_GT(yaw(after) - yaw(before), 20.0f) << yaw(before) << " -> " << yaw(after);
}

TEST(MenuLoopTest, APaintChosenInTheGarageShowsOnTheCarInTheLevel) {
    // Plays into level 1 in a real window, without --headless, and counts the blue in a
    // screenshot. The paint argument is a line of script put before the level is chosen, or
    // nothing.
    const auto playLevelOne = [](MenuRun& run, const std::string& paint) {
        const std::string shot = run.file("level.png");
        // The sanitized build's leak check would count the X and GL libraries' own globals.
        const RunResult r =
            runProgram("/usr/bin/xvfb-run",
                       {"-a", "-s", "-screen 0 1280x720x24", velmoroPath(), "--data-dir",
                        run.data(), "--scene", "1", "--script",
                        run.dir.write("run.script",
                                      script("wait-scene 1\n+0.5 " + paint + R"(tap {garage}/Select
tap {levels}/0
wait-scene 2
+1.5 screenshot )" + shot + "\n+0.2 quit\n"))},
                       {{"ASAN_OPTIONS", "detect_leaks=0"}});
        // A lambda that returns a value cannot use ASSERT, so a failed run is noted and the
        // picture is still looked for.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return bluePixels(shot);
    };
    // Each car has an install of its own, so the paint saved by the first cannot show up in the
    // second.
    MenuRun painted;
    const long blue = playLevelOne(painted, "tap {garage}/PaintBar/Paint1\n");
    // Checks that the choice was saved as well as shown; the entry is named after car 0.
    EXPECT_EQ(painted.pref("CarColor0"), "1");
    MenuRun plain;
    const long red = playLevelOne(plain, "");
    // Where no paint was chosen, nothing may have been stored for the car.
    EXPECT_EQ(plain.pref("CarColor0"), "");
    // Catches an unreadable second picture, whose -1 would pass for a car without blue. An
    // unreadable first picture fails the next check anyway, as the difference cannot then exceed
    // 3000.
    ASSERT_GE(red, 0);
    // Blue that belongs to the scene shows in both pictures and largely cancels out, so the
    // difference comes down to the paint.
    EXPECT_GT(blue - red, 3000) << "blue car: " << blue << ", red car: " << red;
}

}  // namespace
}  // namespace velmoro::testing
