// SphereCollider: a ball around the collider's centre.
#pragma once

#include "engine/physics/bounded.h"
#include "engine/physics/collider.h"

namespace velmoro::engine {

class SphereCollider : public Collider {
  public:
    // m, before scale; the object's largest scale applies.
    PositiveFloat radius{0.5f};

    static void describe(ClassBuilder<SphereCollider>& c);

  protected:
    ColliderShape makeShape(const Vec3& scale) const override;
};

}  // namespace velmoro::engine
