// The settings layer's component classes, published for scene data.
#pragma once

#include "engine/core/component_registry.h"

namespace velmoro {

// Publishes "SettingsPanel".
void registerSettingsComponents(engine::ComponentRegistry& registry);

}  // namespace velmoro
