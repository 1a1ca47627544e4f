// The menu layer's component classes, published for scene data.
#pragma once

#include "engine/core/component_registry.h"

namespace velmoro {

// Publishes the menu scene's components ("MainMenu", "ShareApp", ...).
void registerMenuComponents(engine::ComponentRegistry& registry);

}  // namespace velmoro
