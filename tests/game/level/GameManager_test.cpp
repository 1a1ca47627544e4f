// The level manager in the real gameplay scene, with small stand-in levels and cars so that
// each rule shows without driving: level start, controls, clock, outcome and commands.
#include "game/level/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "game/level/ControlsFade.h"
#include "game/menu/MainMenu.h"
#include "tests/game/game_world_fixture.h"

namespace velmoro {
namespace {

using Control = GameManager::Control;

// The content's scenes with build index 1 replaced: by a light stand-in menu, so that "home"
// has somewhere quick to go, or by nothing, for a build without a menu.
class MenuSwap final : public engine::SceneSource {
  public:
    // Keeps a reference, not a copy, so the inner source must outlive this object. In the test
    // fixture that holds because `content` sits in the base class, which is built before `menu`
    // and destroyed after it.
    explicit MenuSwap(engine::SceneSource& inner) : inner_(inner) {}
    // Read again on each lookup, so a test may flip it after construction; the change counts from
    // the next lookup or load.
    bool hasMenu = true;

    // The count passes through even when `hasMenu` is false. A missing menu therefore shows in the
    // name and index lookups and in populate(), not in the number of scenes.
    int sceneCount() const override { return inner_.sceneCount(); }
    std::optional<std::string> sceneName(int buildIndex) const override {
        // Index 1 is answered here without asking the inner source. The three overrides that know
        // the menu must agree: name, index and populate() all hang on `hasMenu`, and "MainMenu"
        // maps to 1 and back.
        if (buildIndex == 1) return hasMenu ? std::optional<std::string>("MainMenu") : std::nullopt;
        return inner_.sceneName(buildIndex);
    }
    std::optional<int> sceneIndex(std::string_view name) const override {
        if (name == "MainMenu") return hasMenu ? std::optional<int>(1) : std::nullopt;
        return inner_.sceneIndex(name);
    }
    void populate(engine::World& world, int buildIndex) override {
        if (buildIndex == 1) {
            // Throws the error type that scene loading uses for bad scene data, so a load of the
            // absent menu fails like a load of an index that does not exist.
            if (!hasMenu) throw engine::SceneDataError("there is no scene 1");
            // One empty object is enough, because the tests look at the active scene index after
            // going home and not at what the menu contains. The early return keeps the real menu
            // from being built as well.
            world.createObject("MenuStandIn");
            return;
        }
        inner_.populate(world, buildIndex);
    }
    engine::SceneObject& templateRoot(engine::World& world, std::string_view path) override {
        return inner_.templateRoot(world, path);
    }
    bool hasTemplate(std::string_view path) const override { return inner_.hasTemplate(path); }

  private:
    engine::SceneSource& inner_;
};

// Both counts must match the lengths of the gameplay scene's level and car lists. The tests that
// step past the ends expect level 501 to become Level500 and car 13 to become Car12. Levels count
// from 1, cars from 0.
constexpr int kLevelCount = 500;
constexpr int kCarCount = 13;

// The gameplay scene with 500 stand-in levels (level N is "LevelN" with its Spawn_Point at
// (N, 0, 3), turned 90 degrees) and thirteen stand-in cars ("CarN", an engine sound on the root
// and a horn on a child), so that nothing drives or collides unless a test makes it.
class GameplayTest : public ::testing::Test, public testing::GameWorldFixture {
  protected:
    // The base fixture is complete at this point and has made `content` the world's scene source.
    // This constructor puts the wrapper in its place, so it must run before the first scene load.
    GameplayTest() : menu(content) {
        world.setSceneSource(&menu);
        for (int n = 1; n <= kLevelCount; ++n) {
            // Doubled braces come out of fmt as single ones, and {0} is used twice. Level 7 thus
            // becomes an object "Level7" whose Spawn_Point stands at x = 7, which lets a test tell
            // from the car's position which level it was placed in.
            standIn(fmt::format("levels/level{}", n),
                    fmt::format(R"({{"name": "Level{0}", "children": [{{"name": "Spawn_Point",
                        "position": [{0}, 0, 3], "rotation": [0, 90, 0]}}]}})",
                                n));
        }
        // Inserted twice per car, on the root and on "Horn", so a search through the children
        // finds two sources. They loop so that a source which is not playing was stopped or paused
        // and did not just run out.
        const char* sound = R"({"type": "AudioSource", "clip": "sounds/engine_loop",
                                "isLooping": true})";
        for (int n = 0; n < kCarCount; ++n) {
            standIn(fmt::format("cars/car{}", n),
                    fmt::format(R"({{"name": "Car{0}", "components": [{1}],
                        "children": [{{"name": "Horn", "components": [{1}]}}]}})",
                                n, sound));
        }
    }

    void standIn(const std::string& path, const std::string& json) {
        const auto file = scratch.path / (std::to_string(files_++) + ".json");
        // The stream is a temporary that is flushed and closed at the end of this statement. A
        // named stream would still be open, perhaps with unwritten text, when the next line hands
        // the file to the content library.
        std::ofstream(file) << json;
        content.overrideTemplate(world, path, file);
    }

    // Starts a level as the menu would: the choice goes into the class-wide fields first, because
    // level start reads them, then the scene loads and runs one frame. The returned reference
    // belongs to that scene, so it must not be used after another play() or scene change.
    GameManager& play(int level, int car = 0) {
        MainMenu::_current_level = level;
        MainMenu::_current_vehicle = car;
        loadScene(2);
        frames(1);
        return *GameManager::_instance;
    }

    // Throws with the path in the message, so a renamed object fails the test by name instead of
    // through a null dereference. The reference is good only while the current scene lives.
    engine::SceneObject& at(const std::string& path) {
        engine::SceneObject* found = world.findPath(path);
        if (found == nullptr) throw std::runtime_error("no object at " + path);
        return *found;
    }
    // Asks about the whole chain of parents: an object that is switched on inside a hidden panel
    // counts as not shown. Tests that want the object's own switch call activeSelf() instead.
    bool isShown(const std::string& path) { return at(path).activeInTree(); }
    std::string textOf(const std::string& path) {
        // The object must carry a Text component, as the result is not checked for null. The text
        // can be read while its panel is still hidden.
        return at(path).getComponent<engine::Text>()->text;
    }
    float timeScale() { return world.time().timeScale(); }
    // A finger held on the middle of a widget, and lifted again.
    void hold(const std::string& path, int finger) {
        // The rectangle is read straight afterwards, so the layout has to be brought up to date
        // first; a panel may have been switched on since the last frame.
        events->refreshLayout(world);
        const engine::UiRect& r = at(path).getComponent<engine::RectTransform>()->screenRect();
        // Checks that a press at the centre would really reach this widget, so something lying
        // over it fails here and not later as a puzzling missing reaction. The failed assertion
        // leaves only this helper; the calling test carries on.
        ASSERT_EQ(events->pressTargetAt((r.min + r.max) * 0.5f), &at(path)) << path;
        input->pushFingerDown(finger, (r.min + r.max) * 0.5f);
        frames(1);
    }
    void letGo(int finger) {
        // The release is only queued here; the frame after it lets the game see it.
        input->pushFingerUp(finger);
        frames(1);
    }
    void run(std::string_view script) {
        // Steps as many frames as the script takes, so the game's clock moves on during the call.
        // As in hold(), a failed assertion returns from the helper and not from the test.
        const testing::ScriptResult result = runScript(script);
        ASSERT_EQ(result.exitCode, 0) << result.message;
    }

    // In the order steering wheel, buttons, tilt. The expected lists in the scheme tests use the
    // same order.
    std::vector<bool> schemePanels() {
        return {isShown("HUD/ControlsUI/SteeringPanel"), isShown("HUD/ControlsUI/ButtonsPanel"),
                isShown("HUD/ControlsUI/TiltPanel")};
    }
    int analyticsCount(std::string_view name, int level) {
        // The closing brace directly after the number makes the match exact: a search for level 1
        // looks for "level_index":1} and so does not count entries for level 10 or 12. The device
        // log grows through the whole test, so tests that loop compare with a count taken
        // beforehand.
        const std::string wanted =
            fmt::format(R"("name":"{}","values":{{"level_index":{}}})", name, level);
        int count = 0;
        for (const std::string& entry : device->log()) {
            if (entry.find(wanted) != std::string::npos) ++count;
        }
        return count;
    }
    std::vector<engine::AudioSource*> carSounds(GameManager& gm) {
        return gm._vehicles->getComponentsInChildren<engine::AudioSource>();
    }

    MenuSwap menu;

  private:
    int files_ = 0;
};

const std::string kComplete = "Panels/CompletePanel";
const std::string kFail = "Panels/FailPanel";
const std::string kPause = "Panels/PausePanel";
const std::string kRate = "Panels/RatePanel";
// Ends in a slash, unlike the panel paths above, so that a widget's path can be appended directly.
const std::string kWindow = "Panels/CompletePanel/Window/";

// --- Level start ------------------------------------------------------------------------------

TEST_F(GameplayTest, SpawnsTheChosenLevelAndCarAtTheSpawnPoint) {
    GameManager& gm = play(7, 2);
    ASSERT_TRUE(gm.level_temp);
    EXPECT_EQ(gm.level_temp->name(), "Level7");
    ASSERT_TRUE(gm._vehicles);
    EXPECT_EQ(gm._vehicles->name(), "Car2");
    const engine::Vec3 p = gm._vehicles->transform().position();
    EXPECT_NEAR(p.x, 7.0f, 1e-4f);
    EXPECT_NEAR(p.z, 3.0f, 1e-4f);
    EXPECT_NEAR(gm._vehicles->transform().eulerAngles().y, 90.0f, 1e-3f);
    // The spawn point left its level, keeping its place in the world.
    engine::SceneObject* spawn = world.find("Spawn_Point");
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(spawn->parent(), nullptr);
    EXPECT_NEAR(spawn->transform().position().x, 7.0f, 1e-4f);
    EXPECT_EQ(analyticsCount("level_start", 7), 1);
}

// Numbers outside the lists are clamped, for example -5 to level 1 and 99 to car 12. The clamped
// values are also written back to the menu's fields, so code that reads them later, such as the
// step to the next level, starts from what is really being played.
TEST_F(GameplayTest, LevelAndCarOutsideTheListsPlayTheNearestOnes) {
    const struct {
        int level, car;
        const char* levelName;
        const char* carName;
        int playedLevel, playedCar;
    } cases[] = {
        {1, 0, "Level1", "Car0", 1, 0},     // element 0 of each list
        {0, -1, "Level1", "Car0", 1, 0},    // a scene loaded without the menu
        {501, 13, "Level500", "Car12", 500, 12},  // one past the ends
        {-5, 99, "Level1", "Car12", 1, 12},
    };
    for (const auto& c : cases) {
        // Level 1 is played in three of the four rows and the log is never cleared, so the check
        // is for one more entry than before and not for a total of one.
        const int started = analyticsCount("level_start", c.playedLevel);
        GameManager& gm = play(c.level, c.car);
        EXPECT_EQ(gm.level_temp->name(), c.levelName) << c.level;
        EXPECT_EQ(gm._vehicles->name(), c.carName) << c.car;
        EXPECT_EQ(MainMenu::_current_level, c.playedLevel);
        EXPECT_EQ(MainMenu::_current_vehicle, c.playedCar);
        EXPECT_EQ(analyticsCount("level_start", c.playedLevel), started + 1) << c.level;
        world.loadScene(1);
        frames(1);
    }
}

// Pedals and gear are class-wide and so survive a scene load. The test sets all three to the
// opposite of their starting values, which makes level start responsible for putting them back.
TEST_F(GameplayTest, LevelStartResetsThePedalsGearAndFlags) {
    GameManager::accelerate = true;
    GameManager::brake = true;
    GameManager::gear = false;
    GameManager& gm = play(1);
    EXPECT_FALSE(GameManager::accelerate);
    EXPECT_FALSE(GameManager::brake);
    EXPECT_TRUE(GameManager::gear);
    EXPECT_FALSE(gm.isCompleted);
    EXPECT_FALSE(gm.isFailed);
    EXPECT_TRUE(isShown("HUD/Pedals/Gear/Forward"));
    EXPECT_FALSE(isShown("HUD/Pedals/Gear/Reverse"));
}

// The scheme is set before play() because level start chooses the panels from it. The value 9 is
// no named scheme and must fall back to the wheel, so the player is never left without a steering
// control.
TEST_F(GameplayTest, LevelStartShowsThePanelsOfTheScheme) {
    const struct {
        Control scheme;
        std::vector<bool> panels;  // steering wheel, buttons, tilt
        bool isSteerLabelShown;    // _HUD child 1
    } cases[] = {
        {Control::IsSteering, {true, false, false}, true},
        {Control::IsButtons, {false, true, false}, true},
        // Tilting steers: the wheel is hidden so that one steering control shows.
        {Control::IsTilt, {false, false, true}, false},
        {static_cast<Control>(9), {true, false, false}, true},
    };
    for (const auto& c : cases) {
        GameManager::control_type = c.scheme;
        play(1);
        EXPECT_EQ(schemePanels(), c.panels) << static_cast<int>(c.scheme);
        EXPECT_EQ(isShown("HUD/SteerLabel"), c.isSteerLabelShown) << static_cast<int>(c.scheme);
    }
}

// The audio system belongs to the world and lives through both loads. The second start must
// therefore lift the pause itself; merely not pausing again would leave the game silent.
TEST_F(GameplayTest, MusicSwitchedOffPausesTheWholeAudio) {
    MainMenu::isMusic = false;
    play(1);
    EXPECT_TRUE(audio->isPaused());
    MainMenu::isMusic = true;
    play(1);
    EXPECT_FALSE(audio->isPaused());
}

// --- Controls ---------------------------------------------------------------------------------

TEST_F(GameplayTest, ChangeControlShowsOnlyTheChosenPanel) {
    const struct {
        int value;
        Control scheme;
        std::vector<bool> panels;
    } cases[] = {
        {1, Control::IsButtons, {false, true, false}},
        {2, Control::IsTilt, {false, false, true}},
        {0, Control::IsSteering, {true, false, false}},
        {7, Control::IsSteering, {true, false, false}},  // anything else is the wheel
        {-1, Control::IsSteering, {true, false, false}},
    };
    // One manager goes through all rows, so each change also has to hide the panel of the row
    // before. The first row picks buttons because the level starts with the wheel, where choosing
    // the wheel would show no change.
    GameManager& gm = play(1);
    for (const auto& c : cases) {
        gm.ChangeControl(c.value);
        EXPECT_EQ(GameManager::control_type, c.scheme) << c.value;
        EXPECT_EQ(schemePanels(), c.panels) << c.value;
        EXPECT_TRUE(isShown("HUD/SteerLabel")) << "the HUD is not touched";
    }
}

TEST_F(GameplayTest, OnScreenControlsReachTheManager) {
    GameManager& gm = play(1);
    // The scheme buttons are on the pause panel.
    run("tap HUD/TopBar/PauseButton\n"
        "tap Panels/PausePanel/Window/Buttons\n"
        "tap Panels/PausePanel/Window/Resume\n");
    EXPECT_EQ(GameManager::control_type, Control::IsButtons);

    // The arrow can be pressed only because the script above switched to the button scheme;
    // otherwise its panel is hidden and hold() fails. The two fingers have different ids and stay
    // down together, so steering and gas must work at the same time.
    hold("HUD/ControlsUI/ButtonsPanel/Right", 1);
    hold("HUD/Pedals/Accelerator", 2);
    EXPECT_TRUE(GameManager::accelerate);
    EXPECT_GT(gm._current_axis_value, 0.0f);
    letGo(2);
    letGo(1);
    EXPECT_FALSE(GameManager::accelerate);
    // One second is ample: released steering closes in on zero step by step, so the check allows a
    // small remainder instead of asking for exactly zero.
    frames(60);
    EXPECT_LT(gm._current_axis_value, 0.1f) << "released: back toward straight";

    hold("HUD/Pedals/Brake", 3);
    EXPECT_TRUE(GameManager::brake);
    letGo(3);
    EXPECT_FALSE(GameManager::brake);
    run("tap HUD/Pedals/Gear\n");
    EXPECT_FALSE(GameManager::gear);
    EXPECT_TRUE(isShown("HUD/Pedals/Gear/Reverse"));
    run("tap HUD/TopBar/CameraButton\n");
    EXPECT_EQ(prefs.getInt("CAM"), 1) << "the camera selector took the tap";
}

TEST_F(GameplayTest, EachTutorialPageResumesPlay) {
    const struct {
        const char* page;       // _HUD_Tut child shown by a marker, at time scale 0
        const char* hintAfter;  // the hint that should be up once it is closed
        bool isHintShown;
    } cases[] = {
        {"BrakePage", "SteerHint", true},    // child 1, from the brake marker
        {"CameraPage", "SteerHint", false},  // child 3, from the camera marker
        {"SteerPage", "SteerHint", false},   // child 4, from the steer marker
    };
    play(1);
    for (const auto& c : cases) {
        // One level serves all rows, and closing the brake page turns this hint on. Without the
        // reset the following rows would find it still showing and fail.
        at("TutorialHUD/SteerHint").setActive(false);
        at(std::string("TutorialHUD/") + c.page).setActive(true);
        world.time().setTimeScale(0.0f);
        // The tap has to work while the time scale is 0, as a page is open only then. The script's
        // time limit runs on unscaled time, so a page that did not close could not hang the test.
        run("tap TutorialHUD/" + std::string(c.page) + "/Window/OK\n");
        EXPECT_EQ(timeScale(), 1.0f) << c.page;
        EXPECT_FALSE(isShown(std::string("TutorialHUD/") + c.page));
        EXPECT_EQ(isShown(std::string("TutorialHUD/") + c.hintAfter), c.isHintShown) << c.page;
    }
}

TEST_F(GameplayTest, ButtonSteeringClosesOnItsTargetInScaledTime) {
    GameManager::control_type = Control::IsButtons;
    GameManager& gm = play(1);
    gm.GetLR(1);
    frames(1);
    // A frame lasts 1/60 s and the steering covers four times the frame time of the way to its
    // target: 4 / 60 = 1/15 after the first frame, starting from 0.
    EXPECT_NEAR(gm._current_axis_value, 1.0f / 15.0f, 1e-5f);
    frames(120);
    EXPECT_GT(gm._current_axis_value, 0.99f);
    // The target jumps to the far side just before time stops. The value now has a long way to go,
    // so any movement during the 30 frozen frames would show.
    gm.GetLR(-1);
    gm.timescale(0);
    const float frozen = gm._current_axis_value;
    frames(30);
    EXPECT_EQ(gm._current_axis_value, frozen);
}

// The level starts with the wheel scheme, where the axis value belongs to another control. The
// target given by GetLR() must not pull on it.
TEST_F(GameplayTest, ButtonSteeringIsLeftAloneUnderOtherSchemes) {
    GameManager& gm = play(1);
    gm.GetLR(1);
    frames(30);
    EXPECT_EQ(gm._current_axis_value, 0.0f);
}

// The flag and its two indicators must change together. The second call shows that the same
// command leads back, with `gear` true meaning forward.
TEST_F(GameplayTest, GearTogglesAndShowsItsIndicator) {
    GameManager& gm = play(1);
    gm._gear();
    EXPECT_FALSE(GameManager::gear);
    EXPECT_FALSE(isShown("HUD/Pedals/Gear/Forward"));
    EXPECT_TRUE(isShown("HUD/Pedals/Gear/Reverse"));
    gm._gear();
    EXPECT_TRUE(GameManager::gear);
    EXPECT_TRUE(isShown("HUD/Pedals/Gear/Forward"));
    EXPECT_FALSE(isShown("HUD/Pedals/Gear/Reverse"));
}

// --- Clock ------------------------------------------------------------------------------------

TEST_F(GameplayTest, ClockRunsOnlyWhileTheLevelIsInPlay) {
    GameManager& gm = play(1);
    // play() has already run one frame, so the clock stands slightly above 2 seconds; the
    // tolerance of 0.05 s covers that. The text shows whole seconds.
    advance(2.0);
    EXPECT_NEAR(gm.secs, 2.0f, 0.05f);
    EXPECT_EQ(textOf("HUD/TopBar/ClockPanel/Clock"), "00:02");

    gm.timescale(0);  // a tutorial page
    float before = gm.secs;
    advance(1.0);
    EXPECT_EQ(gm.secs, before);
    gm.timescale(1);

    gm._buttons("pause");  // stands still at once, before the pause ad freezes time
    before = gm.secs;
    frames(3);
    EXPECT_EQ(gm.secs, before);
    gm._buttons("resume");
    frames(3);
    EXPECT_GT(gm.secs, before);

    // Sets the flag directly instead of calling Complete(), so the test shows that the clock
    // itself looks at the flag and does not depend on the outcome code stopping it.
    gm.isCompleted = true;
    before = gm.secs;
    frames(10);
    EXPECT_EQ(gm.secs, before);
    // No frame runs while both flags are false, so the clock cannot move between the two cases and
    // `before` still holds for the check below.
    gm.isCompleted = false;
    gm.isFailed = true;
    frames(10);
    EXPECT_EQ(gm.secs, before);
}

// --- Outcome ----------------------------------------------------------------------------------

TEST_F(GameplayTest, CompletionPaysAndFillsThePanel) {
    // A level above the stored count is a first completion. The rows fit a base of 25 + 5 × level
    // and a bonus of 5000 / seconds: level 12 in 80 s gives 85 + 62.5, shown as 85 + 63 = 148. A
    // repeat fits a flat 50 and 1000 / seconds, so 30 s gives 50 + 33 = 83.
    const struct {
        int level;
        int storedLevels;
        float secs;
        const char* coins;  // CoinText: the base
        const char* bonus;  // CompleteSecsRewardText
        const char* total;  // TotalRewardText
        const char* time;   // CompleteSecsText and "level" + (L - 1)
        bool isAdOffered;   // the double-reward button
    } cases[] = {
        {1, 0, 30.0f, "30", "167", "197", "00:30", true},   // first completion
        {1, 1, 30.0f, "50", "33", "83", "00:30", false},    // repeat
        {12, 11, 80.0f, "85", "63", "148", "01:20", true},  // 62.5 pays 63
        {12, 20, 754.0f, "50", "1", "51", "12:34", false},
    };
    for (const auto& c : cases) {
        // Starting from 1000 instead of 0 keeps the balance and the amount paid apart, so a panel
        // that showed one in place of the other would be caught.
        prefs.setInt("coins", 1000);
        prefs.setInt("levels", c.storedLevels);
        const int completed = analyticsCount("level_complete", c.level);
        GameManager& gm = play(c.level);
        // Written after play(), since the level brings a fresh manager with its own clock. No
        // frame runs before Complete(), so the reward is worked out from exactly this time.
        gm.secs = c.secs;
        gm.isCompleted = true;
        gm.Complete();
        const int paid = prefs.getInt("coins") - 1000;
        EXPECT_EQ(std::to_string(paid), c.total) << c.level;
        EXPECT_EQ(textOf(kWindow + "LevelReward/Coins"), c.coins);
        EXPECT_EQ(textOf(kWindow + "TimeBonus/Bonus"), c.bonus);
        EXPECT_EQ(textOf(kWindow + "Total/Reward"), c.total);
        EXPECT_EQ(textOf(kWindow + "Time/Seconds"), c.time);
        EXPECT_EQ(textOf(kWindow + "Balance/Balance"), std::to_string(1000 + paid));
        // The best-time key counts from zero: level 1 is stored under "level0" and level 12 under
        // "level11".
        EXPECT_EQ(prefs.getString(fmt::format("level{}", c.level - 1)), c.time);
        EXPECT_EQ(prefs.getInt("levels"), c.storedLevels) << "completion does not record";
        // Looks at the button's own switch, because its panel opens three seconds later and
        // isShown() would be false in every row.
        EXPECT_EQ(at(kWindow + "DoubleReward").activeSelf(), c.isAdOffered) << c.level;
        EXPECT_FALSE(isShown("HUD"));
        EXPECT_EQ(analyticsCount("level_complete", c.level), completed + 1);
    }
}

TEST_F(GameplayTest, CompletionWithTheClockAtZeroPaysTheLargestBonus) {
    GameManager& gm = play(1);
    // The edge where dividing by the time would fail. The bonus stops at 5000, the value for one
    // second, and with the level 1 base of 30 an empty purse ends at 5030.
    gm.secs = 0.0f;
    gm.Complete();
    EXPECT_EQ(textOf(kWindow + "TimeBonus/Bonus"), "5000");
    EXPECT_EQ(prefs.getInt("coins"), 5030);
}

TEST_F(GameplayTest, CompletePanelFollowsAfterThreeSecondsThenRatePromptOrAd) {
    const struct {
        int level;
        int rate;
        bool isRatePrompt;
    } cases[] = {
        {10, 0, true},   // every fifth level while not rated
        {10, 1, false},  // rated: the completion ad instead
        {11, 0, false},
        {5, 0, true},
    };
    for (const auto& c : cases) {
        prefs.setInt("rate", c.rate);
        GameManager& gm = play(c.level);
        advance(1.0);     // the first interstitial has loaded
        gm.timescale(0);  // Complete sets the time scale to 1 itself
        gm.isCompleted = true;
        gm.Complete();
        EXPECT_EQ(timeScale(), 1.0f);
        // The checks bracket the two delays. The panel is absent at 2.95 s and up at 3.05 s, and
        // the prompt or ad must have followed by 3.2 s, but not together with the panel.
        advance(2.95);
        EXPECT_FALSE(isShown(kComplete)) << c.level;
        advance(0.1);
        EXPECT_TRUE(isShown(kComplete)) << c.level;
        EXPECT_FALSE(isShown(kRate));
        advance(0.15);
        EXPECT_EQ(isShown(kRate), c.isRatePrompt) << c.level << " " << c.rate;
        EXPECT_EQ(device->isFullScreenShown(), !c.isRatePrompt) << c.level << " " << c.rate;
        // Clears the completion ad so that it does not stay over the next row's level. The row's
        // last check has already been made.
        device->closeFullScreen();
        frames(2);
    }
}

TEST_F(GameplayTest, RatingNowRecordsAndOpensTheStorePage) {
    GameManager& gm = play(10);
    // Opens the prompt directly, without a completion and its three seconds. The stored 1 is what
    // makes the completion of a fifth level show the ad instead of this prompt.
    gm.rateUs();
    run("tap Panels/RatePanel/Window/RateNow\n");
    EXPECT_EQ(prefs.getInt("rate"), 1);
    EXPECT_FALSE(isShown(kRate));
    EXPECT_TRUE(hasDeviceLog(
        "url: open https://play.google.com/store/apps/details?id=com.velmoro.carparking"));
    gm.zarnelAD();
    EXPECT_TRUE(
        hasDeviceLog("url: open https://play.google.com/store/apps/details?id=com.velmoro.zarnel"));
}

TEST_F(GameplayTest, FailurePanelFollowsAfterThreeSecondsThenTheAd) {
    GameManager& gm = play(3);
    advance(1.0);
    // Stops time first, so Fail() has to start it again. If it did not, the delay would not be
    // seen to pass in a frozen level.
    gm.timescale(0);
    gm.isFailed = true;
    gm.Fail();
    EXPECT_FALSE(isShown("HUD"));
    EXPECT_EQ(timeScale(), 1.0f);
    advance(2.95);
    EXPECT_FALSE(isShown(kFail));
    advance(0.1);
    EXPECT_TRUE(isShown(kFail));
    EXPECT_FALSE(device->isFullScreenShown());
    advance(0.15);
    EXPECT_TRUE(device->isFullScreenShown());
}

TEST_F(GameplayTest, TheFailPanelSaysWhatEndedTheLevel) {
    using Reason = GameManager::FailReason;
    const std::string message = kFail + "/Window/Message";
    const struct {
        Reason first;
        const char* line;
    } cases[] = {
        {Reason::HitSomething, "You hit a wall"},
        {Reason::Mine, "A mine went off"},
        {Reason::Airborne, "The car was in the air too long"},
    };
    for (const auto& c : cases) {
        GameManager& gm = play(3);
        // The reason is given before Fail(), and a second one arrives during the wait for the
        // panel. For the mine row that is Mine and then Airborne, and the panel must still say
        // that a mine went off.
        gm.setFailReason(c.first);
        gm.isFailed = true;
        gm.Fail();
        // A later rule (a mine under a car that already crashed) keeps the first reason.
        gm.setFailReason(c.first == Reason::Mine ? Reason::Airborne : Reason::Mine);
        advance(3.1);
        EXPECT_TRUE(isShown(kFail));
        EXPECT_EQ(textOf(message), c.line);
    }
}

TEST_F(GameplayTest, TheDriveHintFadesAndIsGoneWhenTheLevelEnds) {
    const std::string hint = "TutorialHUD/DriveHint";
    const auto alpha = [&] { return at(hint).getComponent<engine::CanvasGroup>()->alpha; };
    play(2);
    EXPECT_EQ(alpha(), 1.0f);
    // Stops 0.1 s short of the hint's full display time, so the opacity must not have begun to
    // drop.
    advance(GameManager::kHintSeconds - 0.1);
    EXPECT_EQ(alpha(), 1.0f);
    // The extra 0.1 s makes up for the gap left above, so this lands halfway through the fade,
    // near 0.5. The wide limits leave room for whole frames and for the shape of the fade.
    advance(GameManager::kHintFadeSeconds * 0.5 + 0.1);
    EXPECT_GT(alpha(), 0.3f);
    EXPECT_LT(alpha(), 0.7f);
    advance(GameManager::kHintFadeSeconds);
    EXPECT_EQ(alpha(), 0.0f);

    // Both outcomes are tried while the hint is still up. No frame runs between the call and the
    // check, so Complete() and Fail() must hide it themselves instead of waiting for the fade.
    for (const bool isCompleted : {true, false}) {
        GameManager& next = play(2);
        advance(1.0);
        ASSERT_TRUE(isShown(hint));
        if (isCompleted) {
            next.Complete();
        } else {
            next.Fail();
        }
        EXPECT_FALSE(isShown(hint)) << "never around the panel, isCompleted " << isCompleted;
    }
}

// Each outcome is heard: a crash or a blast as the level fails, the chime at the finish, the
// coins counting as the complete panel comes up. Every effect is a short clip with sound in it.
TEST_F(GameplayTest, OutcomesPlayTheirSounds) {
    using Reason = GameManager::FailReason;
    const std::vector<std::string> effects = {"Sounds/Crash", "Sounds/MineBlast", "Sounds/Finish",
                                              "Sounds/Coins", "Sounds/Click"};
    const auto source = [&](const std::string& path) {
        return at(path).getComponent<engine::AudioSource>();
    };
    const auto playing = [&] {
        // Collects paths in the order of `effects`, so an expected list with several sounds would
        // have to follow that order too. Comparing whole lists also catches a sound that should
        // not play.
        std::vector<std::string> on;
        for (const std::string& path : effects) {
            if (source(path)->isPlaying()) on.push_back(path);
        }
        return on;
    };
    play(1);
    for (const std::string& path : effects) {
        const engine::AudioClip* clip = source(path)->clip().get();
        ASSERT_NE(clip, nullptr) << path;
        EXPECT_GT(clip->lengthSeconds(), 0.03f) << path;
        EXPECT_LT(clip->lengthSeconds(), 2.0f) << path;
        int peak = 0;
        // Samples are widened to int before abs(), since the lowest 16-bit value, -32768, has no
        // positive 16-bit counterpart. A peak above 16000 is about half of full scale, which rules
        // out silent or barely audible clips.
        for (const std::int16_t s : clip->samples()) peak = std::max(peak, std::abs(int{s}));
        EXPECT_GT(peak, 16000) << path;
    }
    EXPECT_TRUE(playing().empty()) << "nothing before the level ends";

    const struct {
        Reason reason;
        std::vector<std::string> heard;
    } cases[] = {
        {Reason::HitSomething, {"Sounds/Crash"}},
        {Reason::Mine, {"Sounds/MineBlast"}},
        {Reason::Airborne, {}},  // still in the air: nothing to hear yet
    };
    // Each row loads the level anew, so a clip from the row before cannot be counted as this row's
    // sound.
    for (const auto& c : cases) {
        GameManager& gm = play(2);
        gm.setFailReason(c.reason);
        gm.isFailed = true;
        gm.Fail();
        frames(1);
        EXPECT_EQ(playing(), c.heard) << static_cast<int>(c.reason);
    }

    GameManager& gm = play(2);
    advance(1.0);
    gm.Complete();
    gm.isCompleted = true;
    frames(1);
    EXPECT_EQ(playing(), std::vector<std::string>{"Sounds/Finish"});
    // Just past the three seconds after which the panel opens. The clips last under two seconds,
    // so a much later look could miss the coins.
    advance(3.05);
    EXPECT_TRUE(isShown(kComplete));
    EXPECT_TRUE(source("Sounds/Coins")->isPlaying());
}

TEST_F(GameplayTest, ButtonsClickButPedalsDoNot) {
    play(2);
    const engine::AudioSource& click = *at("Sounds/Click").getComponent<engine::AudioSource>();
    hold("HUD/Pedals/Accelerator", 1);
    EXPECT_FALSE(click.isPlaying());
    letGo(1);
    hold("HUD/TopBar/PauseButton", 1);
    // Checked while the finger is still down: the click answers the press, not the release.
    EXPECT_TRUE(click.isPlaying());
    letGo(1);
}

// The wheel, arrows, tilt panel and pedals fade out while the keyboard drives; pause, view and
// the gear indicator stay.
TEST_F(GameplayTest, OnScreenControlsFadeInKeyboardModeUntilTouched) {
    const std::vector<std::string> faded = {"HUD/SteerLabel", "HUD/ControlsUI", "HUD/Pedals/Brake",
                                            "HUD/Pedals/Accelerator"};
    const auto alphaOf = [&](const std::string& path) {
        return engine::groupAlpha(at(path));
    };
    const auto allAt = [&](float alpha) {
        for (const std::string& path : faded) {
            // Compares exactly on purpose: the fade has to arrive at 0 or 1 and not merely come
            // close.
            if (alphaOf(path) != alpha) return false;
        }
        return true;
    };
    const std::vector<std::string> kept = {"HUD/TopBar/PauseButton", "HUD/TopBar/CameraButton",
                                           "HUD/Pedals/Gear/Forward"};

    GameManager::isDesktopMode = false;  // --controls device: always drawn
    play(2);
    advance(2.0);
    EXPECT_TRUE(allAt(1.0f));

    GameManager::isDesktopMode = true;
    play(2);
    advance(1.0);
    // One second is enough for the fade to finish. The later checks wait as long after each press
    // before they look.
    EXPECT_TRUE(allAt(0.0f));
    for (const std::string& path : kept) EXPECT_EQ(alphaOf(path), 1.0f) << path;
    EXPECT_TRUE(isShown("HUD/ControlsUI/SteeringPanel")) << "the panels keep their state";

    // A mouse press away from the controls does not bring them back; one on the gas pedal does,
    // and the faded pedal still takes that press.
    events->refreshLayout(world);
    input->pushFingerDown(engine::InputSystem::kMouseFinger, {640, 360});
    frames(1);
    letGo(engine::InputSystem::kMouseFinger);
    advance(1.0);
    EXPECT_TRUE(allAt(0.0f));
    // hold() first checks that the press reaches the pedal, so this also shows that a control at
    // opacity 0 still takes input. The same press must both reveal the controls and drive.
    hold("HUD/Pedals/Accelerator", engine::InputSystem::kMouseFinger);
    EXPECT_TRUE(GameManager::accelerate);
    letGo(engine::InputSystem::kMouseFinger);
    advance(1.0);
    EXPECT_TRUE(allAt(1.0f));

    // A touch-screen finger anywhere reveals them too.
    play(2);
    advance(1.0);
    ASSERT_TRUE(allAt(0.0f));
    // The same point as the mouse press above that revealed nothing. Only the finger id differs,
    // and that is what separates a touch from the mouse.
    input->pushFingerDown(3, {640, 360});
    frames(1);
    letGo(3);
    advance(1.0);
    EXPECT_TRUE(allAt(1.0f));
}

// --- Commands ---------------------------------------------------------------------------------

TEST_F(GameplayTest, PauseFreezesAfterItsAdAndResumeUnfreezes) {
    GameManager& gm = play(2);
    advance(1.0);
    // The menu has made the banner and hidden it.
    _ads_manager::instance->_show_display_Banner_new(platform::AdPosition::Top,
                                                     platform::AdSize::Banner, true);
    _ads_manager::instance->hideBanner(false);
    // A precondition: the looping sounds must be running before the pause, or finding them paused
    // afterwards would prove little.
    for (engine::AudioSource* s : carSounds(gm)) ASSERT_TRUE(s->isPlaying());
    gm._buttons("pause");
    EXPECT_TRUE(isShown(kPause));
    for (engine::AudioSource* s : carSounds(gm)) EXPECT_TRUE(s->isPaused());
    EXPECT_TRUE(_ads_manager::isOnLastExitBannerAvailable) << "the banner is up";
    // Time still runs directly after the command, as the freeze comes with the ad a moment later.
    // The checks at once and at 0.2 s pin down that order.
    EXPECT_EQ(timeScale(), 1.0f);
    advance(0.2);
    EXPECT_EQ(timeScale(), 0.0f);
    EXPECT_TRUE(device->isFullScreenShown()) << "the pause ad";
    device->closeFullScreen();
    frames(2);

    gm._buttons("resume");
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(isShown(kPause));
    for (engine::AudioSource* s : carSounds(gm)) EXPECT_TRUE(s->isPlaying());
    EXPECT_FALSE(_ads_manager::isOnLastExitBannerAvailable);
}

TEST_F(GameplayTest, ResumeBeforeThePauseAdLeavesPlayRunning) {
    GameManager& gm = play(2);
    gm._buttons("pause");
    // Two frames are about 0.03 s, well before the pause ad and its freeze are due. The half
    // second after resuming is longer than that delay, so a freeze still pending from the pause
    // would show as a time scale of 0.
    frames(2);
    gm._buttons("resume");
    advance(0.5);
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(isShown(kPause));
}

TEST_F(GameplayTest, FreezeCommandsAndUnknownCommands) {
    GameManager& gm = play(2);
    gm._buttons("controlT");
    EXPECT_EQ(timeScale(), 0.0f);
    gm._buttons("controlF");
    EXPECT_EQ(timeScale(), 1.0f);
    // Commands are matched exactly: another case, a trailing space or an empty text does nothing.
    // The level number is checked as well, because "next" would change it.
    for (const char* unknown : {"Pause", "pause ", "", "NEXT", "levels"}) {
        gm._buttons(unknown);
        frames(1);
        EXPECT_FALSE(isShown(kPause)) << unknown;
        EXPECT_FALSE(world.isSceneLoadPending()) << unknown;
        EXPECT_EQ(MainMenu::_current_level, 2) << unknown;
    }
}

TEST_F(GameplayTest, LeavingCommandsLoadTheirSceneUnfrozen) {
    const struct {
        int level;
        const char* command;
        int scene;      // build index loaded
        int nextLevel;  // _current_level afterwards
    } cases[] = {
        {4, "restart", 2, 4},
        {4, "next", 2, 5},
        {kLevelCount, "next", 1, kLevelCount + 1},  // past the last level: the menu
        {4, "home", 1, 4},
    };
    for (const auto& c : cases) {
        prefs.setInt("levels", 2);
        GameManager& gm = play(c.level);
        // Leaves from a frozen level, since these commands are also reached from the pause panel.
        // The time scale belongs to the world and would otherwise carry over into the next scene.
        gm.timescale(0);
        gm._buttons(c.command);
        // The loading panel is up before the scene changes, because the load waits for the next
        // frame. After that frame `gm` is gone, so the checks below go through the class-wide
        // instance.
        EXPECT_TRUE(isShown("Loading/LoadingPanel")) << c.command;
        EXPECT_EQ(timeScale(), 1.0f);
        frames(1);
        EXPECT_EQ(world.activeSceneIndex(), c.scene) << c.command;
        EXPECT_EQ(MainMenu::_current_level, c.nextLevel) << c.command;
        EXPECT_EQ(prefs.getInt("levels"), 2) << "only Reward1 records";
        if (c.scene == 2) {
            EXPECT_EQ(GameManager::_instance->level_temp->name(),
                      fmt::format("Level{}", c.nextLevel));
        }
    }
}

TEST_F(GameplayTest, HomeWithoutAMenuSceneStaysInTheLevel) {
    // Set before the command is given, so the lookup finds no scene 1. Going home must then end in
    // a log line, not in a fatal error that would close the game.
    menu.hasMenu = false;
    GameManager& gm = play(4);
    gm._buttons("home");
    gm._buttons("next");
    frames(1);
    EXPECT_EQ(world.activeSceneIndex(), 2);
    EXPECT_FALSE(world.fatalError().has_value());
    EXPECT_FALSE(isShown("Loading/LoadingPanel"));
    EXPECT_TRUE(hasLogLine("there is no scene 1"));
}

TEST_F(GameplayTest, Reward1RecordsTheLevelOnlyUpwardAndGoesOn) {
    const struct {
        int storedLevels;
        int written;
    } cases[] = {
        {4, 7},  // raised to the level played
        {9, 9},  // never lowered
        {7, 7},
    };
    for (const auto& c : cases) {
        prefs.setInt("levels", c.storedLevels);
        // Pausing and waiting 0.3 s brings the level to a frozen state with the pause ad up.
        // Reward1() must start time again as well as record and move on, which the last check of
        // the loop confirms.
        play(7)._buttons("pause");
        advance(0.3);
        GameManager::_instance->Reward1();
        frames(1);
        EXPECT_EQ(prefs.getInt("levels"), c.written) << c.storedLevels;
        EXPECT_EQ(world.activeSceneIndex(), 2);
        EXPECT_EQ(GameManager::_instance->level_temp->name(), "Level8");
        EXPECT_EQ(timeScale(), 1.0f);
    }
}

TEST_F(GameplayTest, ContinueOnTheCompletePanelRecordsAndGoesOn) {
    GameManager& gm = play(3);
    gm.secs = 30.0f;
    gm.isCompleted = true;
    gm.Complete();
    // Covers the three seconds before the panel and the short wait for the ad, which would cover
    // the button and so is closed before the tap.
    advance(3.5);
    device->closeFullScreen();
    frames(1);  // the game has its focus back from the next frame on
    run("tap Panels/CompletePanel/Window/Continue\n");
    EXPECT_EQ(prefs.getInt("levels"), 3);
    EXPECT_EQ(MainMenu::_current_level, 4);
}

// Level 1 in 30 s pays 30 + 167 = 197, and a watched video adds twice that, 394, for 591 in all.
// On the fail panel the video pays no coins but records level 1 and goes on to level 2. Closing a
// video early must change nothing.
TEST_F(GameplayTest, RewardedVideosPayOnlyWhenWatched) {
    const struct {
        const char* panel;  // where the video is asked for
        const char* button;
        const char* ending;  // "ad watch" or "ad close"
        int coins;           // after the level's 197 at 30 s
        int levels;
        int levelAfter;
    } cases[] = {
        {"CompletePanel", "DoubleReward", "watch", 197 + 394, 0, 1},  // Reward2
        {"CompletePanel", "DoubleReward", "close", 197, 0, 1},
        {"FailPanel", "Skip", "watch", 0, 1, 2},  // Reward1: recorded and on to the next
        {"FailPanel", "Skip", "close", 0, 0, 1},
    };
    for (const auto& c : cases) {
        prefs.setInt("coins", 0);
        prefs.setInt("levels", 0);
        GameManager& gm = play(1);
        gm.secs = 30.0f;
        // Wrapped in a string_view so that the text is compared; `==` on two plain char pointers
        // would compare addresses.
        if (std::string_view(c.panel) == "CompletePanel") {
            gm.isCompleted = true;
            gm.Complete();
        } else {
            gm.isFailed = true;
            gm.Fail();
        }
        advance(3.5);
        device->closeFullScreen();  // the interstitial that follows the panel
        frames(1);
        // The pause of 0.2 s in the script gives the video time to open before it is watched or
        // closed.
        run(fmt::format("tap Panels/{}/Window/{}\n+0.2 ad {}\n", c.panel, c.button, c.ending));
        frames(2);
        // A video closed early leaves the rewarded panel up until the player closes it.
        if (isShown("ad_manager/rewarded_panel")) run("tap ad_manager/rewarded_panel/Close\n");
        EXPECT_EQ(prefs.getInt("coins"), c.coins) << c.button << " " << c.ending;
        EXPECT_EQ(prefs.getInt("levels"), c.levels) << c.button << " " << c.ending;
        EXPECT_EQ(MainMenu::_current_level, c.levelAfter) << c.button << " " << c.ending;
    }
}

TEST_F(GameplayTest, Reward2DoublesTheShownTotal) {
    prefs.setInt("coins", 100);
    GameManager& gm = play(1);
    gm.secs = 30.0f;
    gm.isCompleted = true;
    gm.Complete();
    EXPECT_EQ(prefs.getInt("coins"), 297);
    // Called directly, without the panel or a video. The balance goes from 100 to 297 with the
    // completion and to 691 with 2 × 197 = 394 on top, and the button goes away so that the offer
    // is not made twice.
    gm.Reward2();
    EXPECT_EQ(textOf(kWindow + "Total/Reward"), "394");
    EXPECT_EQ(prefs.getInt("coins"), 297 + 394);
    EXPECT_EQ(textOf(kWindow + "Balance/Balance"), "691");
    EXPECT_FALSE(at(kWindow + "DoubleReward").activeSelf());
}

TEST_F(GameplayTest, Reward2BeforeACompletionPaysNothing) {
    GameManager& gm = play(1);
    // With no completion there is no total to double, so the store must stay at zero coins and the
    // offer must stay hidden.
    gm.Reward2();
    EXPECT_EQ(prefs.getInt("coins"), 0);
    EXPECT_FALSE(at(kWindow + "DoubleReward").activeSelf());
}

}  // namespace
}  // namespace velmoro
