// The calendar layer's component classes, published for scene data.
#pragma once

#include "engine/core/component_registry.h"

namespace velmoro {

// Publishes "DailyRewards", "DailyRewardsInterface", "DailyRewardUI" and
// "IntegrationDailyRewards".
void registerCalendarComponents(engine::ComponentRegistry& registry);

}  // namespace velmoro
