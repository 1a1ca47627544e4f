// Sphere colliders.
#include "engine/physics/sphere_collider.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

namespace velmoro::engine {

// Exposes the radius to scene data and builds the Bullet sphere from it.
void SphereCollider::describe(ClassBuilder<SphereCollider>& c) {
    c.inherit<Collider>().field("radius", &SphereCollider::radius);
}

ColliderShape SphereCollider::makeShape(const Vec3& scale) const {
    const float largest = std::max({scale.x, scale.y, scale.z});
    ColliderShape made;
    // Radius 0.5 at scale (1, 2, 3) gives 1.5 m; the 1 mm floor avoids an empty shape.
    made.shape = std::make_unique<btSphereShape>(std::max(std::abs(radius) * largest, 1e-3f));
    return made;
}

}  // namespace velmoro::engine
