// Collision and ContactPoint: what a component's onCollisionEnter receives when two colliders
// start touching.
#pragma once

#include <vector>

#include "engine/math/vector.h"

namespace velmoro::engine {

class Collider;
class Rigidbody;
class SceneObject;

struct ContactPoint {
    Vec3 point{0.0f};         // world, m: midway between the two surfaces
    Vec3 normal{0.0f};        // world, unit: from the other collider toward this side
    float separation = 0.0f;  // m: negative while the surfaces overlap
};

// Seen from the side that receives it: "other" is the collider it touched.
struct Collision {
    Collider* collider = nullptr;        // the other collider; never null when delivered
    SceneObject* object = nullptr;       // the other collider's object (its tag, name, parent, ...)
    Rigidbody* rigidbody = nullptr;      // the other side's rigid body; null for a static collider
                                         // and for an animated object's kinematic body
    Collider* thisCollider = nullptr;    // this side's collider that was touched
    Vec3 relativeVelocity{0.0f};         // m/s: the other side's velocity minus this side's,
                                         // both as they were just before the step
    std::vector<ContactPoint> contacts;  // the touching points of the step the contact began
};

}  // namespace velmoro::engine
