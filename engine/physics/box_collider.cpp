// Box colliders.
#include "engine/physics/box_collider.h"

#include <algorithm>

#include "engine/physics/bullet_math.h"

namespace velmoro::engine {
namespace {

// Bullet keeps a box's collision margin inside it: a box needs some size to keep one.
constexpr float kSmallestHalfExtent = 1e-3f;

}  // namespace

void BoxCollider::describe(ClassBuilder<BoxCollider>& c) {
    c.inherit<Collider>().field("size", &BoxCollider::size);
}

ColliderShape BoxCollider::makeShape(const Vec3& scale) const {
    const Vec3 half = glm::max(glm::abs(Vec3(size)) * scale * 0.5f, Vec3(kSmallestHalfExtent));
    ColliderShape made;
    made.shape = std::make_unique<btBoxShape>(toBullet(half));
    return made;
}

}  // namespace velmoro::engine
