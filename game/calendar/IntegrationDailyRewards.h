// IntegrationDailyRewards: a listener of the calendar that keeps a running total of the claimed
// prizes' amounts under "MY_REWARD_KEY", for whatever outside service the game reports to.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "game/calendar/DailyRewards.h"

namespace velmoro {

class IntegrationDailyRewards final : public engine::Component {
  public:
    // A claim: logs the prize's unit and amount, adds the amount to "MY_REWARD_KEY" and writes
    // the store out.
    void OnClaimPrizeDailyRewards(int day);

    static void describe(engine::ClassBuilder<IntegrationDailyRewards>& c);

  protected:
    // Subscribes to the calendar of the loaded scenes; with none there it logs and listens to
    // nothing.
    void onEnable() override;
    void onDisable() override;

  private:
    engine::Ref<DailyRewards> calendar_;
};

}  // namespace velmoro
