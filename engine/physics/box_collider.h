// BoxCollider: a box around the collider's centre, along its object's axes.
#pragma once

#include "engine/physics/bounded.h"
#include "engine/physics/collider.h"

namespace velmoro::engine {

class BoxCollider : public Collider {
  public:
    PositiveVec3 size{Vec3(1.0f)};  // m along the object's x, y, z, before its scale

    static void describe(ClassBuilder<BoxCollider>& c);

  protected:
    ColliderShape makeShape(const Vec3& scale) const override;
};

}  // namespace velmoro::engine
