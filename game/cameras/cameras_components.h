// The camera components, published for scene data.
#pragma once

#include "engine/core/component_registry.h"

namespace velmoro {

// Publishes the level's and the garage's camera components ("CameraFollow", "CamSelecter",
// "garageOrbit", ...).
void registerCamerasComponents(engine::ComponentRegistry& registry);

}  // namespace velmoro
