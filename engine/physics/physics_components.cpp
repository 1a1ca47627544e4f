// The physics layer's component list.
#include "engine/physics/physics_components.h"

#include "engine/physics/animator.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/wheel_collider.h"

namespace velmoro::engine {

// Puts each physics component into the registry under the name that scene data uses for it. The
// strings are thus part of the data format: renaming one leaves scenes that still use the old name
// without their component.
void registerPhysicsComponents(ComponentRegistry& registry) {
    registry.add<Rigidbody>("Rigidbody");
    registry.add<BoxCollider>("BoxCollider");
    registry.add<SphereCollider>("SphereCollider");
    registry.add<CapsuleCollider>("CapsuleCollider");
    registry.add<MeshCollider>("MeshCollider");
    registry.add<WheelCollider>("WheelCollider");
    registry.add<Animator>("Animator");
}

}  // namespace velmoro::engine
