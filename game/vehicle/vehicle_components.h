// The vehicle layer's component classes, published for scene data.
#pragma once

#include "engine/core/component_registry.h"

namespace velmoro {

// Publishes "CarBase", "WHeelGroup", "WHeel", "VehicleBody", "mine", "PlayController",
// "OnBlink", "EngineSound", "CarColor" and "CarComponents".
void registerVehicleComponents(engine::ComponentRegistry& registry);

}  // namespace velmoro
