// The calendar window of the menu's calendar template in the game's world: what it shows at
// start, a claim through its buttons, the car prize, the countdown to the next day, the garage
// refresh and the debug controls.
#include "game/calendar/DailyRewardsInterface.h"

#include <chrono>
#include <string>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/calendar/IntegrationDailyRewards.h"
#include "game/calendar/round_trip_date.h"
#include "game/menu/MainMenu.h"
#include "game/progress/pref_keys.h"
#include "tests/game/game_world_fixture.h"

namespace velmoro {
namespace {

using namespace std::chrono;
using ::testing::StartsWith;

// Paths from the scene root for the script's tap lines. They hold because place() puts the
// template at the root, and a renamed object in the template breaks them.
constexpr const char* kClaim = "DailyRewards/Window/Panel/Claim";
constexpr const char* kOk = "DailyRewards/Window/RewardPanel/Box/Ok";

// Builds the whole label, markup included, because the tests compare the raw text of the field and
// not what is drawn. left is hours, minutes and seconds, as in "23:59:59".
std::string countdown(const char* left) {
    return fmt::format("Come back in <size=45><color=orange>{}</color></size> for your next reward",
                       left);
}

// Each test gets its own world and preferences. A test stores the player's progress first, then
// calls place(), because the window picks its state from the preferences as it starts. calendar(),
// cell() and expectWindowOffers() go through window, which is null until place() has run.
class CalendarWindowTest : public ::testing::Test, public testing::GameWorldFixture {
  protected:
    // kNow is declared further down but is already set here, since member initializers run before
    // the constructor's body.
    CalendarWindowTest() { world.clock().set(kNow); }

    // The menu's calendar template, placed at the root as the menu scene places it, and run to
    // its first frame.
    DailyRewardsInterface& place() {
        engine::SceneObject* root = world.instantiate(engine::TemplateRef("menu/daily_rewards"));
        EXPECT_NE(root, nullptr);
        frames(1);
        window = root->getComponent<DailyRewardsInterface>();
        return *window;
    }
    DailyRewards& calendar() const { return *window->dailyRewards; }

    // Writes the two keys a real claim leaves behind, so that a test can start in the middle of
    // the cycle. Call it before place().
    void storeClaim(int day, engine::Instant at) {
        prefs.setInt(kLastRewardKey, day);
        prefs.setString(kLastRewardTimeKey, formatRoundTrip(at));
    }

    // Asks for the whole chain of parents, so a button that is itself active still counts as
    // hidden while the window's canvas is off.
    bool isShown(const engine::Ref<engine::Button>& button) const {
        return button->object().activeInTree();
    }
    // Days count from 1 and the list from 0. at() throws for a day outside the calendar, day 0
    // included, instead of reading past the list.
    DailyRewardUI& cell(int day) const { return *window->dailyRewardsUI.at(day - 1); }

    // The state in which a day can be claimed: claim button shown, close button hidden, cell in
    // its claim colour. The canvas must be active, so a test whose window may be closed opens it
    // first.
    void expectWindowOffers(int day) {
        EXPECT_TRUE(window->canvas->activeSelf());
        EXPECT_TRUE(isShown(window->buttonClaim));
        EXPECT_FALSE(isShown(window->buttonClose));
        EXPECT_EQ(window->textTimeDue->text, "You can claim your reward!");
        EXPECT_EQ(cell(day).state, DailyRewardState::UNCLAIMED_AVAILABLE);
        EXPECT_EQ(cell(day).imageRewardBackground->color, cell(day).colorClaim);
    }

    // A fixed hour that is not midnight shows that the wait runs from the moment of the claim:
    // after a claim at 09:00 the countdown starts just under 24 hours, where one to midnight would
    // start at 15.
    const engine::Instant kNow = engine::Instant(sys_days(2026y / 12 / 23)) + 9h;
    DailyRewardsInterface* window = nullptr;
};

TEST_F(CalendarWindowTest, TheTemplateBuildsAWindowOfEightDaysWithACarOnTheLast) {
    DailyRewardsInterface& ui = place();
    ASSERT_TRUE(ui.dailyRewards);
    // The fields are references filled from the template, so an empty one means the template does
    // not bind it.
    for (const auto* field :
         {&ui.canvas, &ui.dailyRewardTemplate, &ui.panelDebug, &ui.panelReward}) {
        EXPECT_TRUE(*field);
    }
    for (const auto* button :
         {&ui.buttonAdvanceDay, &ui.buttonAdvanceHour, &ui.buttonReset, &ui.buttonReloadScene,
          &ui.buttonCloseReward, &ui.buttonClaim, &ui.buttonClose, &ui.buttonCloseWindow}) {
        EXPECT_TRUE(*button);
    }
    EXPECT_TRUE(ui.textReward && ui.imageReward && ui.textTimeDue && ui.dailyRewardsGroup);
    EXPECT_FALSE(ui.panelDebug->activeSelf());
    EXPECT_FALSE(ui.panelReward->activeSelf());
    EXPECT_TRUE(world.findComponent<IntegrationDailyRewards>());

    const std::vector<Reward>& prizes = calendar().rewards;
    ASSERT_GE(prizes.size(), 8u);
    EXPECT_EQ(prizes[0].prefsName, kCoinsKey);
    const Reward& car = prizes[7];
    // An amount below 1 marks a prize without a count. Its cell shows the unit alone, while day 1
    // shows amount and unit.
    EXPECT_LT(car.reward, 1);
    bool isGarageCar = false;
    // Starts at 1 because car 0 cannot be a prize worth winning: the menu's start sets its key by
    // itself, as the car prize test relies on.
    for (int n = 1; n < MainMenu::kCarCount; ++n) isGarageCar |= car.prefsName == vehicleKey(n);
    EXPECT_TRUE(isGarageCar) << car.prefsName;

    // Fatal, because the loop below looks up a cell for each prize and cell() throws when one is
    // missing.
    ASSERT_EQ(ui.dailyRewardsUI.size(), prizes.size());
    EXPECT_EQ(ui.dailyRewardsGroup->object().transform().childCount(),
              static_cast<int>(prizes.size()));
    for (int day = 1; day <= static_cast<int>(prizes.size()); ++day) {
        SCOPED_TRACE(day);
        DailyRewardUI& c = cell(day);
        EXPECT_EQ(c.day, day);
        EXPECT_EQ(&c.object().transform().parent()->object(), &ui.dailyRewardsGroup->object());
        EXPECT_EQ(c.textDay->text, fmt::format("Day {}", day));
        EXPECT_EQ(c.imageReward->sprite, prizes[day - 1].sprite);
        EXPECT_EQ(c.object().transform().localScale(), engine::Vec3(1.0f, 1.0f, 0.0f));
    }
    EXPECT_EQ(cell(1).textReward->text, fmt::format("{} {}", prizes[0].reward, prizes[0].unit));
    EXPECT_EQ(cell(8).textReward->text, car.unit);
    EXPECT_EQ(cell(8).imageReward->transform().localScale(), engine::Vec3(2.0f));
    EXPECT_EQ(cell(7).imageReward->transform().localScale(), engine::Vec3(1.0f));
}

TEST_F(CalendarWindowTest, TheWindowOpensByItselfOnlyForAPlayerWithALevelDone) {
    struct Case {
        int levels;
        bool isOpen;
    };
    // No claim is stored in any case, so day 1 is on offer each time and only the level count
    // decides whether the canvas opens.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{12, true}}) {
        SCOPED_TRACE(c.levels);
        prefs.setInt(kLevelsKey, c.levels);
        place();
        EXPECT_EQ(window->canvas->activeSelf(), c.isOpen);
        // Open or not, the window is ready with day 1.
        window->canvas->setActive(true);
        expectWindowOffers(1);
        EXPECT_EQ(cell(2).state, DailyRewardState::UNCLAIMED_UNAVAILABLE);
        EXPECT_EQ(cell(2).imageRewardBackground->color, cell(2).colorUnclaimed);
        // Removes this case's window before the next one is placed, so that two calendars never
        // answer in the same world.
        world.destroy(window->object());
        frames(1);
    }
}

TEST_F(CalendarWindowTest, AClaimPaysThePrizeAndTheWindowCountsDownToTheNextDay) {
    prefs.setInt(kLevelsKey, 1);
    prefs.setInt(kCoinsKey, 50);
    place();
    ASSERT_EQ(runScript(fmt::format("tap {}", kClaim)).exitCode, engine::kExitDone);

    // 50 coins held plus the 100 of day 1.
    EXPECT_EQ(prefs.getInt(kCoinsKey), 150);
    EXPECT_EQ(prefs.getInt(kLastRewardKey), 1);
    EXPECT_EQ(prefs.getInt(kMyRewardKey), 100);
    EXPECT_TRUE(window->panelReward->activeSelf());
    EXPECT_EQ(window->textReward->text, "You got 100 coins!");
    EXPECT_EQ(window->imageReward->sprite, calendar().rewards[0].sprite);
    // The script's own frames have used a fraction of a second, and the rest is cut down to whole
    // seconds: a little under 24:00:00 reads 23:59:59.
    EXPECT_EQ(window->textTimeDue->text, countdown("23:59:59"));
    EXPECT_FALSE(isShown(window->buttonClaim));
    EXPECT_EQ(cell(1).state, DailyRewardState::CLAIMED);
    EXPECT_EQ(cell(1).imageRewardBackground->color, cell(1).colorClaimed);

    // The prize panel closes into the window (keepOpen), which shows the close button now.
    ASSERT_EQ(runScript(fmt::format("tap {}", kOk)).exitCode, engine::kExitDone);
    EXPECT_FALSE(window->panelReward->activeSelf());
    EXPECT_TRUE(window->canvas->activeSelf());
    EXPECT_TRUE(isShown(window->buttonClose));

    // An hour on, the countdown has moved; a day on (the script's clock), day 2 is offered.
    ASSERT_EQ(runScript("clock +1h\n+0.1 dump /dev/null").exitCode, engine::kExitDone);
    // The last digit is left open, since the taps and scripts so far have used up some seconds'
    // fractions of their own.
    EXPECT_THAT(window->textTimeDue->text,
                StartsWith("Come back in <size=45><color=orange>22:59:5"));
    // 1 h and 23 h make 24 h since the claim, and the frames run in between put the clock just
    // past it.
    ASSERT_EQ(runScript("clock +23h\n+0.1 dump /dev/null").exitCode, engine::kExitDone);
    expectWindowOffers(2);
    EXPECT_EQ(cell(1).state, DailyRewardState::CLAIMED);

    ASSERT_EQ(runScript(fmt::format("tap {}", kClaim)).exitCode, engine::kExitDone);
    // 150 from before plus 200 for day 2.
    EXPECT_EQ(prefs.getInt(kCoinsKey), 350);
    EXPECT_EQ(prefs.getInt(kLastRewardKey), 2);
}

TEST_F(CalendarWindowTest, TheCarPrizeMakesTheCarOwnedAndTheGarageShowsItAtOnce) {
    prefs.setInt(kLevelsKey, 3);
    // 25 hours is past the 24-hour wait, so the day after 7 is due as soon as the window starts.
    storeClaim(7, kNow - 25h);
    // The menu has run its start; the garage is redrawn after the prize is paid.
    engine::SceneObject& menuObject = world.createObject("Menu");
    menuObject.addComponent<MainMenu>();
    place();
    ASSERT_EQ(MainMenu::instance.get(), menuObject.getComponent<MainMenu>());
    // The menu's first start has set this key. With it removed, finding it at 1 after the claim
    // proves that the start ran a second time.
    prefs.deleteKey(vehicleKey(0));

    expectWindowOffers(8);
    const std::string car = calendar().rewards[7].prefsName;
    EXPECT_EQ(prefs.getInt(car), 0);
    ASSERT_EQ(runScript(fmt::format("tap {}", kClaim)).exitCode, engine::kExitDone);

    EXPECT_EQ(prefs.getInt(car), 1);
    EXPECT_EQ(window->textReward->text, fmt::format("You got {}!", calendar().rewards[7].unit));
    EXPECT_EQ(prefs.getInt(vehicleKey(0)), 1) << "the menu start ran again";
    // Day 8 was the last: a day on, the cycle starts again.
    ASSERT_EQ(runScript("clock +25h\n+0.1 dump /dev/null").exitCode, engine::kExitDone);
    window->canvas->setActive(true);
    expectWindowOffers(1);
    EXPECT_EQ(cell(8).state, DailyRewardState::UNCLAIMED_UNAVAILABLE);
}

TEST_F(CalendarWindowTest, WithTheCarOwnedTheLastDayPays5000OfTheFirstPrizesKind) {
    prefs.setInt(kLevelsKey, 3);
    storeClaim(7, kNow - 25h);
    // Must be stored before place(), as the cell is expected to show the replacement prize from
    // its first frame.
    prefs.setInt(vehicleKey(5), 1);
    prefs.setInt(kCoinsKey, 10);
    place();
    const Reward first = calendar().rewards[0];
    EXPECT_EQ(cell(8).textReward->text, fmt::format("5000 {}", first.unit));
    EXPECT_EQ(cell(8).imageReward->sprite, first.sprite);
    // The doubled picture belongs to the car, so the replacement is drawn at normal size.
    EXPECT_EQ(cell(8).imageReward->transform().localScale(), engine::Vec3(1.0f));

    ASSERT_EQ(runScript(fmt::format("tap {}", kClaim)).exitCode, engine::kExitDone);
    EXPECT_EQ(prefs.getInt(kCoinsKey), 5010);
    EXPECT_EQ(window->textReward->text, fmt::format("You got 5000 {}!", first.unit));
}

TEST_F(CalendarWindowTest, ClosingThePrizePanelClosesTheWindowUnlessItIsKeptOpen) {
    prefs.setInt(kLevelsKey, 1);
    place();
    // Turns off what the claim test relied on: closing the prize panel now hides the canvas too.
    calendar().keepOpen = false;
    window->claim();
    window->closeRewardPanel();
    EXPECT_FALSE(window->panelReward->activeSelf());
    EXPECT_FALSE(window->canvas->activeSelf());
    // The menu opens it again by showing it; the countdown has gone on meanwhile.
    advance(2.0);
    window->canvas->setActive(true);
    frames(1);
    // The claim was made 2 seconds and one frame ago, which leaves a little under 23:59:58, cut
    // down to 57.
    EXPECT_EQ(window->textTimeDue->text, countdown("23:59:57"));
    ASSERT_EQ(runScript("tap DailyRewards/Window/Panel/Close").exitCode, engine::kExitDone);
    EXPECT_FALSE(window->canvas->activeSelf());
}

TEST_F(CalendarWindowTest, TheDebugControlsMoveTheClockAndForgetTheClaims) {
    prefs.setInt(kLevelsKey, 1);
    place();
    window->claim();
    window->advanceHour();
    // The debug offset adds up: 1 hour is too little for the next day, and advanceDay() brings it
    // to 25 hours, past the 24 needed.
    EXPECT_EQ(calendar().debugTime, hours(1));
    EXPECT_FALSE(isShown(window->buttonClaim));
    window->advanceDay();
    frames(1);
    expectWindowOffers(2);
    window->claim();
    // The claim stores the offset in whole hours, 1 + 24.
    EXPECT_EQ(prefs.getInt(kDebugTimeKey), 25);

    window->resetCalendar();
    // Checks for the key itself, because a stored 0 would read the same as a missing one through
    // getInt.
    EXPECT_FALSE(prefs.hasKey(kLastRewardKey));
    EXPECT_FALSE(prefs.hasKey(kLastRewardTimeKey));
    EXPECT_FALSE(prefs.hasKey(kDebugTimeKey));
    EXPECT_EQ(calendar().debugTime, microseconds(0));
    frames(1);
    expectWindowOffers(1);
}

TEST_F(CalendarWindowTest, ADisabledWindowNoLongerHearsTheCalendar) {
    // No level is done here, so the canvas stays closed. The window listens all the same: its
    // handlers follow the component being enabled, not the canvas being open.
    place();
    EXPECT_EQ(calendar().onClaimPrize.handlerCount(), 2u);  // the window and the listener
    window->setEnabled(false);
    EXPECT_EQ(calendar().onClaimPrize.handlerCount(), 1u);
    EXPECT_EQ(calendar().onInitialize.handlerCount(), 0u);
    prefs.setInt(kCoinsKey, 7);
    calendar().ClaimPrize();
    // The other listener is still attached, yet the 7 coins stay as they are. With the window
    // enabled, the claim test sees day 1 add 100.
    EXPECT_EQ(prefs.getInt(kCoinsKey), 7);
    window->setEnabled(true);
    EXPECT_EQ(calendar().onClaimPrize.handlerCount(), 2u);
}

}  // namespace
}  // namespace velmoro
