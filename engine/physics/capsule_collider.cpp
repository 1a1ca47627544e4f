// Capsule colliders.
#include "engine/physics/capsule_collider.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

namespace velmoro::engine {

// Reads and writes the capsule's axis for scene data and turns radius, height and direction into a
// Bullet capsule. A named axis returns early; anything else is read as a number.
void FieldCodec<CapsuleAxis>::load(CapsuleAxis& out, const DataValue& v, LoadContext& ctx) {
    if (v.isString()) {
        const std::string& name = v.asString();
        if (name == "x") {
            out = CapsuleAxis::X;
        } else if (name == "y") {
            out = CapsuleAxis::Y;
        } else if (name == "z") {
            out = CapsuleAxis::Z;
        } else {
            ctx.fail("expected \"x\", \"y\" or \"z\", found \"" + name + "\"");
        }
        return;
    }
    // Starts outside the range, so a value that was never filled in is reported as well.
    int index = -1;
    FieldCodec<int>::load(index, v, ctx);
    if (index < 0 || index > 2)
        ctx.fail(fmt::format("expected an axis 0, 1 or 2, found {}", index));
    out = static_cast<CapsuleAxis>(index);
}

DataValue FieldCodec<CapsuleAxis>::dump(const CapsuleAxis& axis) {
    // In the order of the enum's values, which serve as the index.
    static constexpr const char* kNames[] = {"x", "y", "z"};
    return kNames[std::clamp(static_cast<int>(axis), 0, 2)];
}

void CapsuleCollider::describe(ClassBuilder<CapsuleCollider>& c) {
    c.inherit<Collider>()
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

ColliderShape CapsuleCollider::makeShape(const Vec3& scale) const {
    const int along = std::clamp(static_cast<int>(direction), 0, 2);
    // The remainder picks the two other axes. With scale (1, 3, 2) along y, across is max(2, 1) =
    // 2; radius 0.5 gives r = 1, and height 2 leaves 2 * 3 - 2 = 4 straight.
    const float across = std::max(scale[(along + 1) % 3], scale[(along + 2) % 3]);
    const float r = std::max(std::abs(radius) * across, 1e-3f);
    // Bullet's capsule height is the straight part between the two round ends.
    const float straight = std::max(std::abs(height) * scale[along] - 2.0f * r, 0.0f);
    ColliderShape made;
    // Bullet has one class per axis; its plain capsule stands along y.
    switch (along) {
        case 0:
            made.shape = std::make_unique<btCapsuleShapeX>(r, straight);
            break;
        case 2:
            made.shape = std::make_unique<btCapsuleShapeZ>(r, straight);
            break;
        default:
            made.shape = std::make_unique<btCapsuleShape>(r, straight);
            break;
    }
    return made;
}

}  // namespace velmoro::engine
