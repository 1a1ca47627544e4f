// Publishing the calendar components.
#include "game/calendar/calendar_components.h"

#include "game/calendar/DailyRewardUI.h"
#include "game/calendar/DailyRewards.h"
#include "game/calendar/DailyRewardsInterface.h"
#include "game/calendar/IntegrationDailyRewards.h"

namespace velmoro {

// Ties each calendar component class to the name scene data uses for it; a string changed here no
// longer matches scenes that still use the old one.
void registerCalendarComponents(engine::ComponentRegistry& registry) {
    registry.add<DailyRewards>("DailyRewards");
    registry.add<DailyRewardsInterface>("DailyRewardsInterface");
    registry.add<DailyRewardUI>("DailyRewardUI");
    registry.add<IntegrationDailyRewards>("IntegrationDailyRewards");
}

}  // namespace velmoro
