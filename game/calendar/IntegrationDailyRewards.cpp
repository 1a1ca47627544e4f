// The calendar listener's running total.
#include "game/calendar/IntegrationDailyRewards.h"

#include <cstdint>

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "game/progress/coins.h"
#include "game/progress/pref_keys.h"

namespace velmoro {

// Listens for claims on the calendar of the loaded scenes and adds each prize's amount to a stored
// total. onEnable finds the calendar and subscribes, and the handler turns the day it receives
// into a prize through GetReward. The total is separate from the prize's own key, which this code
// does not touch.
void IntegrationDailyRewards::describe(engine::ClassBuilder<IntegrationDailyRewards>& c) {
    c.method("OnClaimPrizeDailyRewards", &IntegrationDailyRewards::OnClaimPrizeDailyRewards);
}

void IntegrationDailyRewards::onEnable() {
    calendar_ = DailyRewardsCore::instance(world());
    DailyRewards* calendar = calendar_.get();
    if (calendar == nullptr) {
        world().log().warning(fmt::format(
            "IntegrationDailyRewards: {} finds no DailyRewards in the loaded scenes; no prize "
            "is counted",
            object().path()));
        return;
    }
    calendar->onClaimPrize.subscribe(lifetimeWatch(),
                                     [this](int day) { OnClaimPrizeDailyRewards(day); });
}

void IntegrationDailyRewards::onDisable() {
    // Uses the reference remembered by onEnable, not a new lookup, so the handler is removed from
    // the same calendar it was added to.
    if (DailyRewards* calendar = calendar_.get())
        calendar->onClaimPrize.unsubscribe(lifetimeWatch());
}

void IntegrationDailyRewards::OnClaimPrizeDailyRewards(int day) {
    const DailyRewards* calendar = calendar_.get();
    if (calendar == nullptr) return;
    const Reward prize = calendar->GetReward(day);
    world().log().info(prize.unit);
    world().log().info(fmt::format("{}", prize.reward));
    engine::PreferenceStore& prefs = world().prefs();
    prefs.setInt(kMyRewardKey, addCoins(prefs.getInt(kMyRewardKey), prize.reward));
    prefs.save();
}

}  // namespace velmoro
