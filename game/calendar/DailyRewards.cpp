// The calendar's rules: which day can be claimed, the claim, and what is stored.
#include "game/calendar/DailyRewards.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "game/calendar/round_trip_date.h"
#include "game/progress/pref_keys.h"

namespace velmoro {
namespace {

// Keeps the claimable day in step with the store and the clock. A start-up without an error, a
// claim and a pause or resume all lead to CheckRewards, which reads the stored day and claim time
// afresh and derives the state from them. The clock reading and the debug offset must be in place
// before it runs, since both enter the comparison with the claim time.
constexpr std::chrono::hours kDay{24};
constexpr std::size_t kCarPrize = 7;        // the 8th prize, a car until the player owns it
constexpr int kOwnedCarPrizeAmount = 5000;  // what it pays instead, of the 1st prize's kind
constexpr std::size_t kMinimumPrizes = kCarPrize + 1;

}  // namespace

void DailyRewards::describe(engine::ClassBuilder<DailyRewards>& c) {
    c.inherit<DailyRewardsCore>();
    c.field("rewards", &DailyRewards::rewards)
        .field("keepOpen", &DailyRewards::keepOpen)
        .field("availableReward", &DailyRewards::availableReward)
        .field("lastReward", &DailyRewards::lastReward);
    c.method("CheckRewards", &DailyRewards::CheckRewards)
        .method("ClaimPrize", &DailyRewards::ClaimPrize)
        .method("Reset", &DailyRewards::Reset);
}

void DailyRewards::awake() {
    engine::PreferenceStore& prefs = world().prefs();
    // The size test comes first because the other branch indexes the 8th entry. A shorter list is
    // only logged, and start-up goes on with the prizes it has.
    if (rewards.size() < kMinimumPrizes) {
        world().log().warning(
            fmt::format("DailyRewards: {} lists {} prizes; the calendar needs at least {}",
                        object().path(), rewards.size(), kMinimumPrizes));
    } else if (prefs.getInt(rewards[kCarPrize].prefsName) == 1) {
        // The car is owned already: the day pays coins instead (in memory, at every start).
        Reward& prize = rewards[kCarPrize];
        prize.reward = kOwnedCarPrizeAmount;
        prize.unit = rewards.front().unit;
        prize.sprite = rewards.front().sprite;
        prize.prefsName = rewards.front().prefsName;
    }
    InitializeDate();
    if (isErrorConnect) {
        onInitialize.raise(true, errorMessage);
        return;
    }
    // Stored claim times include this offset, so it has to be restored before CheckRewards
    // compares them with the clock.
    debugTime = std::chrono::hours(prefs.getInt(kDebugTimeKey));
    CheckRewards();
    onInitialize.raise(false, "");
}

Reward DailyRewards::GetReward(int day) const {
    // Tested before the cast, where day 0 would wrap to a huge index.
    if (day < 1 || day > prizeCount()) return {};
    return rewards[static_cast<std::size_t>(day - 1)];
}

void DailyRewards::CheckRewards() {
    engine::PreferenceStore& prefs = world().prefs();
    engine::Log& log = world().log();
    const std::optional<engine::PrefValue> stored = prefs.get(kLastRewardTimeKey);
    lastReward = prefs.getInt(kLastRewardKey);
    // In an 8-day cycle a stored 9 becomes 0, so a claim one day old then opens day 1.
    if (lastReward < 0 || lastReward > prizeCount()) {
        log.warning(fmt::format(
            "DailyRewards: the stored day {} is not a day of the {}-day cycle; reading it as none",
            lastReward, prizeCount()));
        lastReward = 0;
    }
    // Without prizes the branches below would still offer day 1.
    if (prizeCount() == 0) {
        availableReward = 0;
        return;
    }

    const auto* text = stored ? std::get_if<std::string>(&*stored) : nullptr;
    // A missing or empty time means never claimed and needs no warning. A value of another type
    // leaves text null and is handled as unreadable further down.
    if (!stored || (text != nullptr && text->empty())) {
        availableReward = 1;
        return;
    }
    const std::optional<engine::Instant> claimed =
        text != nullptr ? parseRoundTrip(*text) : std::nullopt;
    if (!claimed) {
        log.warning(fmt::format(
            "DailyRewards: the last claim time under \"{}\" is unreadable ({}); counting it as no "
            "claim, so day 1 can be claimed",
            kLastRewardTimeKey,
            text != nullptr ? fmt::format("\"{}\"", *text)
                            : fmt::format("stored as {}, not as text",
                                          engine::prefTypeName(engine::prefTypeOf(*stored)))));
        availableReward = 1;
        lastReward = 0;
        return;
    }

    lastRewardTime = *claimed;
    const engine::Microseconds elapsed = now + debugTime - lastRewardTime;
    log.info(fmt::format(" Last claim was {} hours ago.",
                         std::chrono::duration_cast<std::chrono::hours>(elapsed).count()));
    // A clock set back by a day or more counts like time gone forward.
    const auto days = std::abs(elapsed.count()) / engine::Microseconds(kDay).count();
    // Whole days, rounded down: 23 hours give 0, 24 to just under 48 give 1, and 48 give 2. A
    // clock 30 hours behind the claim also gives 1.
    if (days == 0) {
        availableReward = 0;
    } else if (days == 1) {
        // After day 3 comes day 4; after day 8 of 8 comes day 1. The zeroed lastReward is in
        // memory only, and the store keeps 8 until the next claim.
        if (lastReward == prizeCount()) {
            availableReward = 1;
            lastReward = 0;
        } else {
            availableReward = lastReward + 1;
        }
        log.info(fmt::format(" Player can claim prize {}", availableReward));
    } else {
        availableReward = 1;
        lastReward = 0;
        log.info(" Prize reset ");
    }
}

void DailyRewards::ClaimPrize() {
    if (availableReward > 0) {
        // Copied so that the log and the store use the day that was raised, even if a listener
        // changes availableReward.
        const int day = availableReward;
        onClaimPrize.raise(day);
        world().log().info(fmt::format(" Reward [{}] Claimed!", day));
        engine::PreferenceStore& prefs = world().prefs();
        prefs.setInt(kLastRewardKey, day);
        // The offset is part of the recorded time and is saved beside it. If it were lost, a claim
        // made 48 hours ahead would lie in the future at the next start.
        prefs.setString(kLastRewardTimeKey, formatRoundTrip(now + debugTime));
        prefs.setInt(kDebugTimeKey,
                     static_cast<std::int32_t>(
                         std::chrono::duration_cast<std::chrono::hours>(debugTime).count()));
    } else {
        world().log().error("Error! The player is trying to claim the same reward twice.");
    }
    // Right after a claim the elapsed time is under a day, so this sets availableReward to 0 and a
    // second call takes the error branch.
    CheckRewards();
}

// A claim 20 hours old gives 4 hours, one 30 hours old gives minus 6. Before any claim is read,
// the earliest date makes the result far below zero.
engine::Microseconds DailyRewards::GetTimeDifference() const {
    return lastRewardTime - now - debugTime + kDay;
}

// Only the store changes here; the members, debugTime included, keep their values until something
// sets them again.
void DailyRewards::Reset() {
    engine::PreferenceStore& prefs = world().prefs();
    prefs.deleteKey(kLastRewardKey);
    prefs.deleteKey(kLastRewardTimeKey);
    prefs.deleteKey(kDebugTimeKey);
}

void DailyRewards::onApplicationPause(bool isPaused) {
    // The base refreshes the clock reading on resume, so it goes first; otherwise the check would
    // judge the time away by the old reading.
    DailyRewardsCore::onApplicationPause(isPaused);
    CheckRewards();
}

}  // namespace velmoro
