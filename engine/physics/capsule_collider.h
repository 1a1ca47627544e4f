// CapsuleCollider: a cylinder with round ends, along one of its object's axes.
#pragma once

#include "engine/physics/bounded.h"
#include "engine/physics/collider.h"

namespace velmoro::engine {

enum class CapsuleAxis { X = 0, Y = 1, Z = 2 };

// Scene data names the axis "x", "y" or "z" (or 0, 1, 2).
template <>
struct FieldCodec<CapsuleAxis> : PlainCodec<CapsuleAxis> {
    static void load(CapsuleAxis& out, const DataValue& v, LoadContext& ctx);
    static DataValue dump(const CapsuleAxis& axis);
};

class CapsuleCollider : public Collider {
  public:
    PositiveFloat radius{0.5f};  // m, before scale; the larger scale across the axis applies
    PositiveFloat height{2.0f};  // m end to end, round ends included, before scale
    CapsuleAxis direction = CapsuleAxis::Y;

    static void describe(ClassBuilder<CapsuleCollider>& c);

  protected:
    ColliderShape makeShape(const Vec3& scale) const override;
};

}  // namespace velmoro::engine
