// The advertising layer's component classes, published for scene data.
#pragma once

#include "engine/core/component_registry.h"

namespace velmoro {

// Publishes "_ads_manager".
void registerAdsComponents(engine::ComponentRegistry& registry);

}  // namespace velmoro
