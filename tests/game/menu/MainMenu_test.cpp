// MainMenu: menu start, the garage's prices, browsing and purchases, the level panel's
// unlocking, highlight, scroll and completion text, level taps, and the menu's commands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/prefs/preference_store.h"
#include "engine/ui/scroll_rect.h"
#include "game/platform_settings.h"
#include "game/progress/pref_keys.h"
#include "tests/game/menu/menu_fixture.h"

namespace velmoro {
namespace {

using testing::MenuWorld;

// Runs the menu against a simulated world and reads back what a player or a later scene would see.
// Most tests build a MenuWorld, store progress in its preferences, call open() and then drive the
// menu through its own commands or a tapped level button. Preferences are written before open(),
// because the menu start turns them into the shown car, the coin text and the unlocked levels.
// Results are checked in the preferences, the menu's static fields, the active objects and the
// device log. The last test builds its menu by hand, to fill the level panel from the real
// templates.
TEST(MainMenuTest, FirstRunShowsCarZeroReadyToSelect) {
    MenuWorld w;
    MainMenu& menu = w.open();

    EXPECT_EQ(MainMenu::instance.get(), &menu);
    // The test stores nothing, so the menu start itself must have recorded car 0 as owned. The key
    // is spelled out here instead of built with vehicleKey(), which ties the test to the stored
    // name.
    EXPECT_EQ(w.prefs.getInt("vehicle0"), 1);
    EXPECT_EQ(MainMenu::_current_vehicle, 0);
    EXPECT_EQ(menu._current_vehicle_object.get(), &w.car(0));
    EXPECT_TRUE(w.car(0).activeSelf());
    EXPECT_TRUE(w.carPanel(0).activeSelf());
    EXPECT_FALSE(w.isShown("Prev"));
    EXPECT_TRUE(w.isShown("Next"));
    EXPECT_FALSE(w.isShown("Buy"));
    EXPECT_TRUE(w.isShown("Select"));
    EXPECT_TRUE(w.isShown("SoundOff"));  // music is on: the icon offers to turn it off
    EXPECT_FALSE(w.isShown("SoundOn"));
    EXPECT_TRUE(w.isShown("RateCoin"));
    EXPECT_TRUE(w.isShown("ShareCoin"));
    EXPECT_EQ(w.text("Coins"), "0");
}

TEST(MainMenuTest, PricesRiseWithTheCarIndex) {
    // No world and no start are needed: the price list belongs to a freshly constructed menu. It
    // has one entry per car, with the car number as index, so car 0 is free and car 12 costs
    // 50000.
    const MainMenu menu;
    EXPECT_THAT(menu.currency, ::testing::ElementsAre(0, 5000, 7500, 10000, 12500, 15000, 20000,
                                                      25000, 30000, 32000, 35000, 42000, 50000));
}

TEST(MainMenuTest, BuyingNeedsTheWholePrice) {
    const struct {
        int car;
        int coins;
        bool isBought;
    } cases[] = {
        {1, 5000, true},                       // exactly the balance: bought, nothing left
        {1, 4999, false},                      // one coin short: the lock panel, nothing changes
        {12, 50000, true},                     // the dearest car
        {12, 49999, false}, {7, 90000, true},  // more than enough: the change stays
    };
    // A new world per case keeps coins and bought cars from leaking into the next one.
    for (const auto& c : cases) {
        MenuWorld w;
        w.prefs.setInt(kCoinsKey, c.coins);
        MainMenu& menu = w.open();
        // "buy" acts on the car on show, so the test first browses there from car 0, one step per
        // car.
        for (int i = 0; i < c.car; ++i) menu._load_vehicle("next");
        EXPECT_EQ(w.price(), std::to_string(menu.currency[c.car]));
        // The copy is taken after browsing and right before the purchase, so a difference found
        // later can only come from "buy".
        const auto before = w.prefs.all();

        menu._load_vehicle("buy");

        const std::string label =
            "car " + std::to_string(c.car) + " with " + std::to_string(c.coins);
        // The lock panel is the answer to a refused purchase only; a successful one must leave it
        // hidden.
        EXPECT_EQ(w.isShown("Lock"), !c.isBought) << label;
        if (c.isBought) {
            // For car 7 with 90000 coins the price is 25000, so 65000 must remain, both in the
            // preferences and in the coin text.
            const int change = c.coins - menu.currency[c.car];
            EXPECT_EQ(w.prefs.getInt(kCoinsKey), change) << label;
            // Buying also selects: the stored car moves to the new one without a separate command.
            EXPECT_EQ(w.prefs.getInt(kCarsKey), c.car) << label;
            EXPECT_EQ(w.prefs.getInt(vehicleKey(c.car)), 1) << label;
            EXPECT_EQ(w.text("Coins"), std::to_string(change)) << label;
            EXPECT_FALSE(w.isShown("Buy")) << label;
            EXPECT_TRUE(w.isShown("Select")) << label;
        } else {
            // Comparing the whole store also catches a half-done purchase, such as coins taken
            // without the car being marked as owned.
            EXPECT_EQ(w.prefs.all(), before) << label;
            EXPECT_TRUE(w.isShown("Buy")) << label;
            EXPECT_FALSE(w.isShown("Select")) << label;
        }
    }
}

TEST(MainMenuTest, BrowsingShowsOneCarAndSelectsOnlyOwnedOnes) {
    MenuWorld w;
    // Car 2 is owned while car 1 is not, so stepping through them meets both kinds of car in both
    // directions.
    w.prefs.setInt(vehicleKey(2), 1);
    MainMenu& menu = w.open();
    // True when car n and its panel are the only active ones and the menu's current object points
    // at the same car. Both halves matter, since the old car must be hidden as well as the new one
    // shown.
    const auto showsOnly = [&](int n) {
        for (int i = 0; i < MainMenu::kCarCount; ++i) {
            if (w.car(i).activeSelf() != (i == n) || w.carPanel(i).activeSelf() != (i == n))
                return false;
        }
        return menu._current_vehicle_object.get() == &w.car(n);
    };

    const struct {
        const char* command;
        // The car on show, which can differ from the selected one: looking at a car that is for
        // sale does not select it.
        int shown;
        int cars;  // the selected car afterwards
        bool isForSale;
    } steps[] = {
        {"back", 0, 0, false},  // at the first car: stays
        {"next", 1, 0, true},   // not owned: its price, "cars" stays on the owned car
        {"next", 2, 2, false},  // owned: selected at once
        {"prev", 1, 2, true},   // any other text goes back
        {"Next", 0, 0, false},  // compared exactly: "Next" is not "next"
    };
    // The steps form one walk on a single menu, so each row starts from the car the previous row
    // left on show. Reordering the rows changes the expected numbers.
    for (const auto& s : steps) {
        menu._load_vehicle(s.command);
        EXPECT_EQ(MainMenu::_current_vehicle, s.shown) << s.command;
        EXPECT_TRUE(showsOnly(s.shown)) << s.command;
        EXPECT_EQ(w.prefs.getInt(kCarsKey), s.cars) << s.command;
        EXPECT_EQ(w.isShown("Buy"), s.isForSale) << s.command;
        EXPECT_EQ(w.isShown("Select"), !s.isForSale) << s.command;
        if (s.isForSale) {
            EXPECT_EQ(w.price(), std::to_string(menu.currency[s.shown])) << s.command;
        }
        // The arrows depend on the position alone, not on ownership: Prev goes away at car 0, and
        // Next stays for all the cars in this walk.
        EXPECT_EQ(w.isShown("Prev"), s.shown > 0) << s.command;
        EXPECT_TRUE(w.isShown("Next")) << s.command;
    }

    // The walk ended at car 0, so 12 steps reach the last car and the other 8 must leave it there.
    for (int i = 0; i < 20; ++i) menu._load_vehicle("next");
    EXPECT_EQ(MainMenu::_current_vehicle, 12) << "the last car is as far as it goes";
    EXPECT_TRUE(showsOnly(12));
    EXPECT_FALSE(w.isShown("Next"));
    EXPECT_TRUE(w.isShown("Prev"));
}

TEST(MainMenuTest, ComingBackAfterAPurchaseShowsTheBoughtCar) {
    MenuWorld w;
    // Car 5 costs 15000, which leaves the 5000 coins expected after the return.
    w.prefs.setInt(kCoinsKey, 20000);
    // A stored 1 marks the rating reward as already paid, so its coin badge must be hidden when
    // the menu opens.
    w.prefs.setInt(kRewardRateKey, 1);
    MainMenu& menu = w.open();
    for (int i = 0; i < 5; ++i) menu._load_vehicle("next");
    menu._load_vehicle("buy");
    // Car 6 is on show but the stored car is still 5. The return must follow the stored one,
    // although _current_vehicle is static and was left at 6.
    menu._load_vehicle("next");  // looking at an unowned car when leaving

    w.loadScene(MenuWorld::kGamePlay);
    w.frames(1);
    MainMenu& again = w.open();

    EXPECT_EQ(MainMenu::_current_vehicle, 5);
    EXPECT_EQ(again._current_vehicle_object.get(), &w.car(5));
    EXPECT_TRUE(w.car(5).activeSelf());
    EXPECT_TRUE(w.isShown("Select"));
    EXPECT_FALSE(w.isShown("Buy"));
    EXPECT_EQ(w.text("Coins"), "5000");
    EXPECT_FALSE(w.isShown("RateCoin"));  // the rating reward is paid
    EXPECT_TRUE(w.isShown("ShareCoin"));  // the share reward is not
}

TEST(MainMenuTest, ARepeatedMenuStartShowsTheSelectedCarAlone) {
    MenuWorld w;
    w.prefs.setInt(vehicleKey(1), 1);
    MainMenu& menu = w.open();
    menu._load_vehicle("next");  // car 1, owned: selected
    menu._load_vehicle("next");  // car 2, for sale
    // Start runs again on the same scene, where car 2 and its Buy button are still showing. It has
    // to hide them itself, as no reload puts the objects back to their first state.
    menu.Start();                // as the calendar does after a prize

    EXPECT_EQ(MainMenu::_current_vehicle, 1);
    for (int n = 0; n < MainMenu::kCarCount; ++n) {
        EXPECT_EQ(w.car(n).activeSelf(), n == 1) << "car " << n;
        EXPECT_EQ(w.carPanel(n).activeSelf(), n == 1) << "panel " << n;
    }
    EXPECT_TRUE(w.isShown("Select"));
    EXPECT_FALSE(w.isShown("Buy"));
}

TEST(MainMenuTest, AStoredCarOutsideTheGarageShowsTheNearestCar) {
    MenuWorld w;
    // With cars numbered 0 to 12, a stored 40 has to be held to 12 before it is used as an index.
    w.prefs.setInt(kCarsKey, 40);
    w.open();
    EXPECT_EQ(MainMenu::_current_vehicle, 12);
    EXPECT_TRUE(w.car(12).activeSelf());
    EXPECT_TRUE(w.hasLogLine("the stored car 40 is not in the garage"));
}

TEST(MainMenuTest, LevelsUnlockUpToTheNextOneWithHighlightScrollAndCompletion) {
    const struct {
        int levels;
        int playable;  // buttons unlocked
        // The scroll position runs from 1 at the top of the list to 0 at its bottom.
        float scroll;
        const char* percent;
    } cases[] = {
        {-1, 0, 1.0f, "-0.2"},  // nothing to unlock
        {0, 1, 1.0f, "0"},      // a fresh player: level 1, at the top
        {1, 2, 0.998f, "0.2"},   {3, 4, 0.994f, "0.6"},
        {250, 251, 0.5f, "50"},  {323, 324, 0.354f, "64.60001"},  // single precision shows
        {500, 500, 0.0f, "100"},                                  // every level: no highlight
        {900, 500, 0.0f, "180"},                                  // never past the 500th
    };
    for (const auto& c : cases) {
        // The panel gets a button for each of the 500 levels, so the counts below are not cut
        // short by a smaller panel.
        MenuWorld w(MainMenu::kLevelCount);
        w.prefs.setInt(kLevelsKey, c.levels);
        w.open();
        const std::string label = "levels = " + std::to_string(c.levels);

        int unlocked = 0;
        // Stays at -1 when no button carries the highlight colour, as expected for a negative
        // count and once every level is done.
        int highlighted = -1;
        for (int n = 0; n < MainMenu::kLevelCount; ++n) {
            const engine::Button& button = w.levelWidget(n);
            // The second child of a level button is its lock picture.
            const bool isLockShown = w.levelButton(n).transform().child(1)->object().activeSelf();
            // Lock and touch must agree on each button: a locked one may not be tapped, and an
            // open one may not show the lock.
            EXPECT_EQ(button.isInteractable, !isLockShown) << label << ", button " << n;
            if (button.isInteractable) ++unlocked;
            if (button.colors.normal == MenuWorld::kHighlight) highlighted = n;
        }
        EXPECT_EQ(unlocked, c.playable) << label;
        // Button n starts level n + 1, so the index of the next level equals the number of levels
        // done. With 3 done, buttons 0 to 3 are open and button 3, which is level 4, is
        // highlighted.
        EXPECT_EQ(highlighted, c.levels >= 0 && c.levels < 500 ? c.levels : -1) << label;
        const auto* scroll = w.object("Scroll").getComponent<engine::ScrollRect>();
        // The position is 1 - levels / 500, held between 0 and 1: 250 gives 0.5, while -1 and 900
        // end at the top and the bottom.
        EXPECT_NEAR(scroll->verticalNormalizedPosition(), c.scroll, 1e-6f) << label;
        // The percentage is levels / 5 and, unlike the scroll position, is not held to a range:
        // 900 reads 180 and -1 reads -0.2. The exact text is compared, including its spaces and
        // size tags.
        EXPECT_EQ(w.text("Completion"),
                  std::string("<size=20 >%") + c.percent + "</size> \nCOMPLETED")
            << label;
    }
}

TEST(MainMenuTest, LevelButtonsAreNumberedNamedAndBoundOnceHoweverOftenTheMenuStarts) {
    MenuWorld w(10);
    MainMenu& menu = w.open();
    menu.Start();  // as the calendar does after a prize

    for (int n = 0; n < 10; ++n) {
        // The object name counts from 0 and the visible label from 1. The tap relies on the name
        // to find its level, so the two must not be mixed up.
        EXPECT_EQ(w.levelButton(n).name(), std::to_string(n));
        const auto& label = w.levelButton(n).transform().child(2)->child(0)->object();
        EXPECT_EQ(label.getComponent<engine::Text>()->text, std::to_string(n + 1));
        // A second binding from the second start would run the tap twice and load the scene twice.
        ASSERT_EQ(w.levelWidget(n).onClick.bindings().size(), 1u) << "button " << n;
    }

    // Button 6 is labelled 7, and 7 is the level the game scene gets through the static field.
    w.tapLevel(6);
    EXPECT_EQ(MainMenu::_current_level, 7);
    EXPECT_TRUE(w.isShown("Loading"));
    EXPECT_TRUE(w.hasLogLine("7"));
    EXPECT_EQ(w.world.scheduler().pendingCallCount(), 1u) << "one tap, one load";
    // The load is delayed: after 0.03 s the menu is still active, and by 0.08 s the game scene has
    // replaced it.
    w.advance(0.03);
    EXPECT_EQ(w.world.activeSceneIndex(), MenuWorld::kMenu);
    w.advance(0.05);
    EXPECT_EQ(w.world.activeSceneName(), "GamePlay");
}

TEST(MainMenuTest, ATapOnAnUnnamedButtonStartsNothing) {
    MenuWorld w(3);
    w.open();
    // Renamed after open(), because the menu start gives the buttons their numbers and would
    // overwrite an earlier name. "Level" holds no number to read a level from.
    w.levelButton(1).setName("Level");
    w.tapLevel(1);
    EXPECT_EQ(MainMenu::_current_level, 0);
    EXPECT_FALSE(w.isShown("Loading"));
    // Well beyond the 0.08 s by which an ordinary tap has changed the scene, so a delayed load
    // would show up here.
    w.advance(0.2);
    EXPECT_EQ(w.world.activeSceneIndex(), MenuWorld::kMenu);
}

TEST(MainMenuTest, MusicTogglesTheWholeAudioAndTheIcons) {
    MenuWorld w;
    MainMenu& menu = w.open();
    // Music starts on, so the first toggle turns it off. The series ends on off so that the reload
    // below can tell a kept setting from the default.
    for (const bool isOn : {false, true, false}) {
        menu.music();
        EXPECT_EQ(MainMenu::isMusic, isOn);
        EXPECT_EQ(w.audio->isPaused(), !isOn);
        EXPECT_EQ(w.isShown("SoundOn"), !isOn);
        EXPECT_EQ(w.isShown("SoundOff"), isOn);
    }

    // The next menu start shows the icons of the setting, which lasts for the run.
    w.loadScene(MenuWorld::kMenu);
    w.frames(1);
    EXPECT_TRUE(w.isShown("SoundOn"));
    EXPECT_FALSE(w.isShown("SoundOff"));
}

TEST(MainMenuTest, TheRatingRewardIsPaidOnceAndTheStorePageOpensEveryTime) {
    MenuWorld w;
    w.prefs.setInt(kCoinsKey, 70);
    MainMenu& menu = w.open();
    // The second call must not pay again: 70 + 500 gives 570, not 1070.
    menu.rateReward();
    menu.rateReward();

    EXPECT_EQ(w.prefs.getInt(kCoinsKey), 570);
    EXPECT_EQ(w.prefs.getInt(kRewardRateKey), 1);
    EXPECT_FALSE(w.isShown("RateCoin"));
    const auto& opened = w.device->log();
    const std::string page = "url: open " + storeDetailsUrl(kAppPackageId);
    // Both calls open the page, including the one that pays nothing.
    EXPECT_EQ(std::count(opened.begin(), opened.end(), page), 2);
}

TEST(MainMenuTest, StoreLinksOpenTheirPages) {
    const struct {
        void (MainMenu::*command)();
        std::string url;
    } cases[] = {
        {&MainMenu::rateUs, storeDetailsUrl(kAppPackageId)},
        {&MainMenu::More, std::string(kDeveloperPageUrl)},
        {&MainMenu::zarnelAD, storeDetailsUrl(kZarnelPackageId)},
        {&MainMenu::TovrikAD, storeDetailsUrl(kTovrikPackageId)},
    };
    for (const auto& c : cases) {
        MenuWorld w;
        MainMenu& menu = w.open();
        (menu.*c.command)();
        EXPECT_TRUE(w.hasDeviceLog("url: open " + c.url)) << c.url;
        // None of these links pays. rateUs opens the same page as rateReward but leaves the coins
        // alone.
        EXPECT_EQ(w.prefs.getInt(kCoinsKey), 0) << c.url;
    }
}

TEST(MainMenuTest, ARewardedVideoWatchedInTheMenuPays250) {
    MenuWorld w;
    w.prefs.setInt(kCoinsKey, 10);
    MainMenu& menu = w.open();
    w.advance(1.0);  // the networks load their ads
    menu.RewardedAd();
    w.advance(0.2);
    // Stops here if no ad is up, since the watching below needs one on screen.
    ASSERT_TRUE(w.device->isFullScreenShown());
    w.device->watchFullScreen();
    w.advance(0.2);
    EXPECT_EQ(w.prefs.getInt(kCoinsKey), 260);
    EXPECT_EQ(w.text("Coins"), "260");
}

TEST(MainMenuTest, TheBannerIsPreparedHiddenAndShownOnRequest) {
    MenuWorld w;
    MainMenu& menu = w.open();
    w.advance(1.0);
    // Even after the second allowed for loading, no banner may appear until it is asked for.
    EXPECT_TRUE(w.device->layout().banners.empty());
    menu.bannerShow(true);
    w.advance(0.5);
    EXPECT_EQ(w.device->layout().banners.size(), 1u);
    menu.bannerShow(false);
    w.advance(0.5);
    EXPECT_TRUE(w.device->layout().banners.empty());
}

TEST(MainMenuTest, QuittingAsksForTheQuitAdAQuarterSecondLater) {
    MenuWorld w;
    MainMenu& menu = w.open();
    w.advance(1.0);
    menu.QuitAd();
    // The two waits bracket the quarter second: nothing at 0.2 s, the ad at 0.4 s.
    w.advance(0.2);
    EXPECT_FALSE(w.device->isFullScreenShown());
    w.advance(0.2);
    EXPECT_TRUE(w.device->isFullScreenShown());
    // The ad does not end the game by itself; only the separate quit() call requests that.
    EXPECT_FALSE(w.world.isQuitRequested());
    menu.quit();
    EXPECT_TRUE(w.world.isQuitRequested());
}

// The real content: the panel is filled from the level-button template, one per level
// template, and a level without a template is never offered.
TEST(MainMenuTest, OnlyLevelsWithATemplateAreOffered) {
    testing::GameWorldFixture w;
    // Counts the templates upward from level 1 and stops at the first gap, so the expectations
    // follow the content when levels are added.
    const int templates = [&] {
        int n = 0;
        while (w.content.hasTemplate("levels/level" + std::to_string(n + 1))) ++n;
        return n;
    }();
    // The case with one level done expects two open buttons, so at least two templates must exist.
    ASSERT_GT(templates, 1);

    const struct {
        std::string prefix;
        int authored;  // buttons the scene brings itself
        int levels;
        int buttons;
        int unlocked;
    } cases[] = {
        {"levels/level", 0, 0, templates, 1},
        {"levels/level", 0, templates + 10, templates, templates},  // past the last template
        {"levels/level", 2, 1, templates, 2},            // authored buttons count first
        // extras stay locked
        {"levels/level", templates + 3, templates + 10, templates + 3, templates},
        {"levels/nothing", 0, 5, 0, 0},
    };
    for (const auto& c : cases) {
        testing::GameWorldFixture f;
        f.prefs.setInt(kLevelsKey, c.levels);
        engine::SceneObject& root = f.world.createObject("Menu");
        auto& menu = root.addComponent<MainMenu>();
        engine::SceneObject& panel = f.world.createObject("Levels", &root);
        for (int n = 0; n < c.authored; ++n) {
            engine::SceneObject* copy =
                f.world.instantiate(engine::TemplateRef("menu/level_button"), &panel);
            ASSERT_NE(copy, nullptr);
        }
        // The fields are set before the first frame, in which the menu starts and fills the panel
        // from them.
        menu.level_panel = &panel;
        menu.levelButton = engine::TemplateRef("menu/level_button");
        menu.levelTemplates = c.prefix;
        f.frames(1);

        const std::string label = c.prefix + " levels=" + std::to_string(c.levels);
        // Authored buttons count towards the total and missing ones are added up to the number of
        // templates. Two authored buttons still give that number in all, while three too many are
        // kept.
        ASSERT_EQ(panel.transform().childCount(), c.buttons) << label;
        int unlocked = 0;
        for (int n = 0; n < c.buttons; ++n) {
            const auto* button =
                panel.transform().child(n)->object().getComponent<engine::Button>();
            ASSERT_NE(button, nullptr);
            if (button->isInteractable) ++unlocked;
        }
        // Open buttons are levels + 1, but no more than there are templates: 1 done opens 2, and a
        // count past the last template opens just the ones that have content.
        EXPECT_EQ(unlocked, c.unlocked) << label;
        EXPECT_EQ(menu.playableLevelCount(), c.prefix == "levels/level" ? templates : 0) << label;
    }
}

}  // namespace
}  // namespace velmoro
