// The widget layer's component classes, published for scene data.
#pragma once

#include "engine/core/component_registry.h"

namespace velmoro::engine {

// Publishes "Canvas", "RectTransform", "Image", "Text", "Button", "EventTrigger",
// "ScrollRect", "GridLayoutGroup", "Slider" and "SteeringWheel".
void registerUiComponents(ComponentRegistry& registry);

}  // namespace velmoro::engine
