// The render layer's component list.
#pragma once

#include "engine/core/component_registry.h"

namespace velmoro::engine {

// Publishes "Camera", "Light" and "MeshRenderer".
void registerRenderComponents(ComponentRegistry& registry);

}  // namespace velmoro::engine
