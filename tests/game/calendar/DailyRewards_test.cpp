// The calendar's rules on a calendar built in code: which day is available after how long, the
// claim and what it records, the owned-car prize, start-up errors, unreadable stored values,
// the clock, and the listener's running total.
#include "game/calendar/DailyRewards.h"

#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/prefs/memory_store.h"
#include "game/calendar/IntegrationDailyRewards.h"
#include "game/calendar/round_trip_date.h"
#include "game/progress/pref_keys.h"

namespace velmoro {
namespace {

using namespace std::chrono;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The in-memory store, counting how often it is asked to write out.
class CountingStore final : public engine::PreferenceStore {
  public:
    void setInt(std::string_view key, std::int32_t value) override { inner.setInt(key, value); }
    void setFloat(std::string_view key, float value) override { inner.setFloat(key, value); }
    void setString(std::string_view key, std::string_view value) override {
        inner.setString(key, value);
    }
    std::int32_t getInt(std::string_view key, std::int32_t value) const override {
        return inner.getInt(key, value);
    }
    float getFloat(std::string_view key, float value) const override {
        return inner.getFloat(key, value);
    }
    std::string getString(std::string_view key, std::string_view value) const override {
        return inner.getString(key, value);
    }
    bool hasKey(std::string_view key) const override { return inner.hasKey(key); }
    void deleteKey(std::string_view key) override { inner.deleteKey(key); }
    // Counts the request without passing it to inner, so a test can check exactly how many times a
    // write was asked for.
    void save() override { ++saves; }
    std::optional<engine::PrefValue> get(std::string_view key) const override {
        return inner.get(key);
    }
    std::map<std::string, engine::PrefValue, std::less<>> all() const override {
        return inner.all();
    }

    // Public so that a table test can assign a fresh store between rows with prefs.inner = {}. The
    // world keeps its pointer to this wrapper, and saves is not reset by that.
    engine::MemoryPreferenceStore inner;
    int saves = 0;
};

// Eight prizes: 100, 200, … 700 coins, then car 5.
std::vector<Reward> eightPrizes() {
    std::vector<Reward> prizes;
    // Each amount differs, so the amount alone tells which day was paid: day 1 sits at index 0
    // with 100, day 7 at index 6 with 700.
    for (int day = 1; day <= 7; ++day) {
        prizes.push_back({"coins", 100 * day, {"calendar/coin.png"}, "coins"});
    }
    prizes.push_back({"a new car", 0, {"calendar/car.png"}, "vehicle5"});
    return prizes;
}

// Puts preferences, clock and log under the test's control. A test normally stores a past claim
// first and then calls create(), because the calendar does its first check while it starts.
class DailyRewardsTest : public ::testing::Test {
  protected:
    DailyRewardsTest() {
        world.setPrefs(&prefs);
        world.clock().set(kNow);
        world.log().setEchoToStderr(false);
        // Recording is on before any calendar exists, so hasLogLine() can also find what is logged
        // during start-up.
        world.log().setRecording(true);
    }

    // A calendar created now, with these prizes.
    DailyRewards& create(std::vector<Reward> prizes = eightPrizes(), bool isErrorConnect = false) {
        engine::SceneObject& object = world.createObject("Calendar");
        // The object stays inactive until the prizes, the error fields and the subscription are in
        // place. On an active object the component would start as soon as it is added, with no
        // prizes and nobody listening to onInitialize.
        object.setActive(false);
        auto& calendar = object.addComponent<DailyRewards>();
        calendar.rewards = std::move(prizes);
        calendar.isErrorConnect = isErrorConnect;
        calendar.errorMessage = "no connection";
        calendar.onInitialize.subscribe(watch, [this](bool error, std::string message) {
            initialized.emplace_back(error, std::move(message));
        });
        object.setActive(true);
        return calendar;
    }

    // Writes the same two keys as a claim does, with the time in the same round-trip text. A time
    // later than kNow stands for a clock that was set back after the claim.
    void storeClaim(int day, engine::Instant at) {
        prefs.setInt(kLastRewardKey, day);
        prefs.setString(kLastRewardTimeKey, formatRoundTrip(at));
    }

    // Looks for a part of a line in everything recorded. The fixture never clears the record, so
    // rows of one table must look for texts that differ from each other.
    bool hasLogLine(std::string_view text) {
        for (const std::string& line : world.log().recorded()) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    const engine::Instant kNow = engine::Instant(sys_days(2026y / 12 / 23)) + 9h;
    // Declared before world, which holds a pointer to it: members are destroyed in reverse order,
    // so the store outlives the world.
    CountingStore prefs;
    engine::World world;
    engine::Lifetime listener;
    // Must stay below listener, since members are initialised in the order they are declared and
    // this one is made from it.
    std::weak_ptr<char> watch = listener.watch();
    // Collects every onInitialize call in order, from all calendars made by create(). A test with
    // two calendars clears it in between.
    std::vector<std::pair<bool, std::string>> initialized;
};

// Each row stores a claim, creates a calendar and reads the result of its start-up check. Taken
// together, the rows give nothing below 24 hours, the next day from 24 to 47 hours, and day 1
// again from 49 hours on.
TEST_F(DailyRewardsTest, TheDayOnOfferFollowsTheTimeSinceTheLastClaim) {
    struct Case {
        const char* what;
        int storedDay;  // 0 with a time of nullopt: nothing stored
        // Negative when the stored claim lies in the future: -30h is subtracted from kNow and so
        // stores kNow + 30h.
        std::optional<hours> sinceClaim;
        int available;
        int lastReward;  // in memory after the check
    };
    const Case cases[] = {
        {"never claimed: day 1", 0, std::nullopt, 1, 0},
        {"claimed day 3 an hour ago: nothing yet", 3, 1h, 0, 3},
        {"23 hours: still nothing", 3, 23h, 0, 3},
        {"24 hours: the next day", 3, 24h, 4, 3},
        {"30 hours: the next day", 3, 30h, 4, 3},
        {"47 hours: the next day still", 3, 47h, 4, 3},
        {"49 hours: the streak is broken, day 1", 3, 49h, 1, 0},
        {"a week: day 1", 5, 24h * 7, 1, 0},
        {"day 7 done: day 8 next", 7, 25h, 8, 7},
        {"the last day done: the cycle starts again", 8, 25h, 1, 0},
        {"the clock set back 30 hours counts as a day gone", 3, -30h, 4, 3},
        {"the clock set back 5 hours: nothing", 3, -5h, 0, 3},
        {"a stored day past the cycle reads as none", 12, 25h, 1, 0},
        {"a negative stored day reads as none", -2, 25h, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The world is shared by all rows, so the store has to be emptied here or a row without a
        // claim would see the one before it.
        prefs.inner = {};
        if (c.sinceClaim) storeClaim(c.storedDay, kNow - *c.sinceClaim);
        DailyRewards& calendar = create();
        EXPECT_EQ(calendar.availableReward, c.available);
        EXPECT_EQ(calendar.lastReward, c.lastReward);
        // Checking writes nothing: the stored day waits for the next claim.
        if (c.sinceClaim) {
            // Holds even where lastReward was dropped to 0 in memory: the row with a stored day 12
            // still has 12 in the store afterwards.
            EXPECT_EQ(prefs.getInt(kLastRewardKey, 0), c.storedDay);
        }
    }
}

TEST_F(DailyRewardsTest, TheStoredDebugOffsetMovesTheCalendarsClock) {
    storeClaim(3, kNow - 2h);
    // The key holds whole hours. The claim was 2 hours ago, and 24 more make 26, so day 4 is due.
    prefs.setInt(kDebugTimeKey, 24);
    DailyRewards& calendar = create();
    EXPECT_EQ(calendar.debugTime, hours(24));
    EXPECT_EQ(calendar.availableReward, 4);
    // The time left until the next prize is 24h - 26h, so it is negative once a prize is waiting.
    EXPECT_EQ(calendar.GetTimeDifference(), -2h);
}

TEST_F(DailyRewardsTest, AClaimRaisesTheDayFirstThenRecordsTheClaim) {
    storeClaim(2, kNow - 25h);
    DailyRewards& calendar = create();
    ASSERT_EQ(calendar.availableReward, 3);
    // Set after create(), so the start-up check ran on the plain clock and found 25 hours. Only
    // the claim below sees the offset.
    calendar.debugTime = 5h + 30min;
    std::vector<int> raised;
    calendar.onClaimPrize.subscribe(watch, [&](int day) {
        raised.push_back(day);
        // Checked inside the listener, because the order can be seen only here: the store must
        // still hold day 2 while day 3 is being raised.
        EXPECT_EQ(prefs.getInt(kLastRewardKey, 0), 2) << "recorded before the prize was paid";
    });

    calendar.ClaimPrize();

    EXPECT_THAT(raised, ElementsAre(3));
    EXPECT_EQ(prefs.getInt(kLastRewardKey, 0), 3);
    EXPECT_EQ(prefs.getString(kLastRewardTimeKey, ""), formatRoundTrip(kNow + 5h + 30min));
    EXPECT_EQ(prefs.getInt(kDebugTimeKey, 0), 5) << "whole hours, truncated";
    EXPECT_TRUE(hasLogLine(" Reward [3] Claimed!"));
    // The check after the claim finds nothing due for a day.
    EXPECT_EQ(calendar.availableReward, 0);
    EXPECT_EQ(calendar.lastReward, 3);
    // The recorded time and the calendar's clock both carry the offset of 5h 30min, so it cancels
    // out and the full 24 hours remain.
    EXPECT_EQ(calendar.GetTimeDifference(), 24h);
}

TEST_F(DailyRewardsTest, ASecondClaimTheSameDayRecordsNothingAndLogsTheError) {
    DailyRewards& calendar = create();
    calendar.ClaimPrize();
    const auto stored = prefs.all();
    int raised = 0;
    calendar.onClaimPrize.subscribe(watch, [&](int) { ++raised; });
    // Three hours pass so that a claim recorded by mistake would carry a different time and show
    // up against the snapshot. The calendar sees the move only through RefreshTime().
    world.clock().advance(3h);
    calendar.RefreshTime();

    calendar.ClaimPrize();

    EXPECT_EQ(raised, 0);
    EXPECT_EQ(prefs.all(), stored);
    EXPECT_TRUE(hasLogLine("Error! The player is trying to claim the same reward twice."));
}

TEST_F(DailyRewardsTest, TheEighthPrizePaysCoinsOnceItsCarIsOwned) {
    struct Case {
        const char* what;
        int owned;
        Reward expected;
    };
    const Case cases[] = {
        {"car not owned: the car", 0, {"a new car", 0, {"calendar/car.png"}, "vehicle5"}},
        {"car owned: 5000 of the first prize's kind",
         1,
         {"coins", 5000, {"calendar/coin.png"}, "coins"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ownership is stored under the key for car 5, the car that the eighth prize names as
        // "vehicle5".
        prefs.setInt(vehicleKey(5), c.owned);
        const DailyRewards& calendar = create();
        EXPECT_EQ(calendar.GetReward(8), c.expected);
        EXPECT_EQ(calendar.GetReward(1), (Reward{"coins", 100, {"calendar/coin.png"}, "coins"}));
    }
}

TEST_F(DailyRewardsTest, InitialisationReportsTheConnectionErrorAndChecksNothing) {
    // After 30 hours day 4 would be due, so availableReward staying 0 shows that the check was
    // skipped, not that nothing was waiting.
    storeClaim(3, kNow - 30h);
    const DailyRewards& failed = create(eightPrizes(), true);
    EXPECT_THAT(initialized, ElementsAre(std::pair{true, std::string("no connection")}));
    EXPECT_TRUE(failed.isInitialized);
    EXPECT_EQ(failed.now, kNow);
    EXPECT_EQ(failed.availableReward, 0);

    initialized.clear();
    const DailyRewards& calendar = create();
    // create() sets errorMessage here too, yet a start without an error reports an empty text.
    EXPECT_THAT(initialized, ElementsAre(std::pair{false, std::string()}));
    EXPECT_EQ(calendar.availableReward, 4);
}

TEST_F(DailyRewardsTest, AnUnreadableClaimTimeCountsAsNoClaimAndIsLogged) {
    struct Case {
        const char* what;
        engine::PrefValue stored;
        const char* logged;
    };
    const Case cases[] = {
        {"not a date", std::string("next tuesday"), "\"next tuesday\""},
        {"the daily gift's form", std::string("12/23/2026 10:00:00"), "\"12/23/2026 10:00:00\""},
        {"stored as a number", std::int32_t{20261223}, "stored as int, not as text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prefs.inner = {};
        // A valid day is stored beside the unreadable time, so lastReward reading 0 shows that the
        // day is dropped along with the time.
        prefs.setInt(kLastRewardKey, 5);
        if (const auto* text = std::get_if<std::string>(&c.stored)) {
            prefs.setString(kLastRewardTimeKey, *text);
        } else {
            prefs.setInt(kLastRewardTimeKey, std::get<std::int32_t>(c.stored));
        }
        DailyRewards& calendar = create();
        EXPECT_EQ(calendar.availableReward, 1);
        EXPECT_EQ(calendar.lastReward, 0);
        EXPECT_TRUE(hasLogLine(c.logged));
        // Claiming day 1 replaces the unreadable time with a good one.
        calendar.ClaimPrize();
        // Also covers the row stored as a number: the claim turns that value into text under the
        // same key.
        EXPECT_EQ(prefs.getString(kLastRewardTimeKey, ""), formatRoundTrip(kNow));
        EXPECT_EQ(calendar.availableReward, 0);
    }
}

TEST_F(DailyRewardsTest, TheCheckLogsTheHoursSinceTheClaimAndWhatFollows) {
    storeClaim(3, kNow - 30h);
    create();
    EXPECT_TRUE(hasLogLine(" Last claim was 30 hours ago."));
    EXPECT_TRUE(hasLogLine(" Player can claim prize 4"));

    // Replaces the claim for a second calendar in the same world. At 50 hours the streak is over,
    // so the reset is logged instead of a next prize.
    storeClaim(3, kNow - 50h);
    create();
    EXPECT_TRUE(hasLogLine(" Last claim was 50 hours ago."));
    EXPECT_TRUE(hasLogLine(" Prize reset "));
}

TEST_F(DailyRewardsTest, ResumingReadsTheClockAgainAndChecks) {
    DailyRewards& calendar = create();
    calendar.ClaimPrize();
    // The claim was made at kNow, so 25 hours later day 2 is due, but only once the calendar reads
    // the clock again.
    world.clock().advance(25h);
    world.notifyPause(true);
    EXPECT_EQ(calendar.now, kNow) << "the clock is read again only on resume";
    EXPECT_EQ(calendar.availableReward, 0);

    world.notifyPause(false);
    EXPECT_EQ(calendar.now, kNow + 25h);
    EXPECT_EQ(calendar.availableReward, 2);
}

TEST_F(DailyRewardsTest, TickTimeFollowsTheLocalClockOnceInitialised) {
    engine::SceneObject& object = world.createObject("Calendar");
    // The object is already active, so the component starts at once with an empty prize list and
    // logs that it is too short.
    auto& calendar = object.addComponent<DailyRewards>();  // no prizes: nothing to offer
    EXPECT_EQ(calendar.availableReward, 0);
    EXPECT_TRUE(hasLogLine("the calendar needs at least 8"));

    world.frame(0.5f);
    calendar.TickTime();
    EXPECT_EQ(calendar.now, kNow + 500ms);
    // A script's (or the command line's) clock move reaches the calendar too.
    world.clock().advance(25h);
    calendar.TickTime();
    EXPECT_EQ(calendar.now, kNow + 500ms + 25h);

    // With the flag off TickTime() must leave now alone, although the frame below moves the
    // world's clock by another half second.
    calendar.isInitialized = false;
    world.frame(0.5f);
    calendar.TickTime();
    EXPECT_EQ(calendar.now, kNow + 500ms + 25h);
}

TEST_F(DailyRewardsTest, ResetForgetsTheThreeCalendarKeysOnly) {
    DailyRewards& calendar = create();
    calendar.ClaimPrize();
    // An unrelated key, which has to be the only one left after Reset().
    prefs.setInt(kCoinsKey, 40);
    calendar.Reset();
    EXPECT_THAT(prefs.all(), ElementsAre(std::pair{std::string(kCoinsKey), engine::PrefValue(40)}));
    // Reset() clears the store, and this check reads it again: with no claim left, day 1 is on
    // offer.
    calendar.CheckRewards();
    EXPECT_EQ(calendar.availableReward, 1);
}

TEST_F(DailyRewardsTest, FormattedTimeShowsHoursMinutesAndSecondsOfTheDay) {
    struct Case {
        microseconds span;
        const char* text;
    };
    // The second row is 86399.5 seconds; rounding it instead of cutting would carry over to a full
    // day.
    const Case cases[] = {
        {24h - 1s, "23:59:59"},   {24h - 500ms, "23:59:59"},  // parts of a second are cut
        {5min + 7s, "00:05:07"},  {0s, "00:00:00"},
        {26h + 3min, "02:03:00"},  // whole days are not shown
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DailyRewardsCore::GetFormattedTime(c.span), c.text);
    }
}

TEST_F(DailyRewardsTest, TheListenerTotalsTheClaimedAmountsAndWritesThemOut) {
    engine::SceneObject& listenerObject = world.createObject("Listener");
    // Added before any calendar exists, to reach the case where the listener finds none.
    listenerObject.addComponent<IntegrationDailyRewards>();
    EXPECT_TRUE(hasLogLine("finds no DailyRewards"));

    std::vector<Reward> prizes = eightPrizes();
    prizes[1] = {"gems", 0, {}, "gem"};
    DailyRewards& calendar = create(prizes);
    EXPECT_EQ(DailyRewardsCore::instance(world), &calendar);
    // Switching the object off and on makes the listener look for the calendar again, now that
    // there is one.
    listenerObject.setActive(false);
    listenerObject.setActive(true);
    // Starts from a total that is not zero, so 40 + 100 = 140 shows that the claim adds to it and
    // does not replace it.
    prefs.setInt(kMyRewardKey, 40);

    calendar.ClaimPrize();
    EXPECT_EQ(prefs.getInt(kMyRewardKey, 0), 140);
    EXPECT_EQ(prefs.saves, 1);
    EXPECT_THAT(world.log().recorded(), Contains(HasSubstr("coins")));

    world.clock().advance(25h);
    calendar.RefreshTime();
    calendar.CheckRewards();
    calendar.ClaimPrize();  // day 2, an item: adds its amount, 0
    EXPECT_EQ(prefs.getInt(kMyRewardKey, 0), 140);
    // Each claim asks for one write, even when the amount added is 0.
    EXPECT_EQ(prefs.saves, 2);

    // Disabled, it counts nothing.
    listenerObject.setActive(false);
    // Day 3 is worth 300, so a listener still subscribed would raise the total to 440 and saves to
    // 3.
    world.clock().advance(25h);
    calendar.RefreshTime();
    calendar.CheckRewards();
    calendar.ClaimPrize();
    EXPECT_EQ(prefs.getInt(kMyRewardKey, 0), 140);
    EXPECT_EQ(prefs.saves, 2);
}

}  // namespace
}  // namespace velmoro
