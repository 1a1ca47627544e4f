// The camera components, published for scene data.
#pragma once

#include "engine/core/component_registry.h"

namespace velmoro {

// Publishes "CameraFollow", "CamSystem", "CamSelecter", "BonnetCam" and "CameraShake".
void registerCamerasComponents(engine::ComponentRegistry& registry);

}  // namespace velmoro
