// DailyRewards: the daily reward calendar's rules and stored state. One prize a day over a
// cycle of days (day 1, 2, … up to the number of prizes, then day 1 again): a day can be
// claimed once the last claim is 24 hours old, and two whole days or more without a claim
// start the cycle again at day 1.
//
// Stored under "LastReward" (the day last claimed), "LastRewardTime" (the clock at that claim,
// as round-trip text) and "DebugTime" (the debug offset in whole hours). A stored date that
// cannot be read counts as no claim: day 1 can be claimed at once and the cycle starts again,
// with a line in the log. A stored day outside the cycle reads as no day claimed (0), likewise
// logged; the 24-hour rule still holds for it.
//
// Initialisation runs when the object is created and raises onInitialize at its end; the window
// (DailyRewardsInterface) must be enabled before then, so it comes first on the object.
#pragma once

#include <chrono>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/reflection.h"
#include "game/calendar/DailyRewardsCore.h"
#include "game/calendar/Reward.h"
#include "game/calendar/calendar_event.h"

namespace velmoro {

class DailyRewards final : public DailyRewardsCore {
  public:
    // The earliest date the calendar knows: the last claim time before any claim is read.
    static constexpr engine::Instant kEarliestDate{
        std::chrono::sys_days(std::chrono::year(1) / 1 / 1)};

    // --- Scene data ---------------------------------------------------------------------------
    std::vector<Reward> rewards;  // the prizes of days 1, 2, …; at least 8
    bool keepOpen = true;         // the window stays open when the prize panel is closed

    // --- State --------------------------------------------------------------------------------
    engine::Instant lastRewardTime = kEarliestDate;  // when the last prize was claimed
    int availableReward = 0;                         // the day that can be claimed now; 0: none
    int lastReward = 0;                              // the day last claimed; 0: none
    // Raised with the day when a prize is claimed, before the claim is recorded.
    CalendarEvent<int> onClaimPrize;
    engine::Microseconds debugTime{0};  // added to the clock (the debug controls)

    // The prize of a day (entry day - 1); an empty prize for a day outside the list.
    Reward GetReward(int day) const;
    // Works out availableReward (and lastReward) from the store and the clock.
    void CheckRewards();
    // Claims the available day: raises onClaimPrize, then records the claim. With nothing
    // available it records nothing and logs an error.
    void ClaimPrize();
    // The time left until the next claim; 0 or less when one is due.
    engine::Microseconds GetTimeDifference() const;
    // Deletes the three calendar keys.
    void Reset();

    static void describe(engine::ClassBuilder<DailyRewards>& c);

  protected:
    void awake() override;
    void onApplicationPause(bool isPaused) override;

  private:
    int prizeCount() const { return static_cast<int>(rewards.size()); }
};

}  // namespace velmoro
