// The level layer's component classes, published for scene data.
#pragma once

#include "engine/core/component_registry.h"

namespace velmoro {

// Publishes "GameManager".
void registerLevelComponents(engine::ComponentRegistry& registry);

}  // namespace velmoro
