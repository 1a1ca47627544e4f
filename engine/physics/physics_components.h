// The physics layer's component list, for the scene data.
#pragma once

#include "engine/core/component_registry.h"

namespace velmoro::engine {

// Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider, WheelCollider,
// Animator.
void registerPhysicsComponents(ComponentRegistry& registry);

}  // namespace velmoro::engine
