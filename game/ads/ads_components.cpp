// Publishing the advertising components.
#include "game/ads/ads_components.h"

#include "game/ads/_ads_manager.h"

namespace velmoro {

void registerAdsComponents(engine::ComponentRegistry& registry) {
    registry.add<_ads_manager>("_ads_manager");
}

}  // namespace velmoro
