// MeshCollider: collides with the triangles of a mesh, by default the one its object's
// MeshFilter draws. A static (or animated) mesh collides as its triangles; a convex one, or one
// that a dynamic rigid body carries (Bullet cannot move a triangle mesh), as the convex hull of
// its vertices.
//
// A mesh collider whose object has no mesh (no MeshFilter, or one without a mesh) does not
// collide and logs an error when it is first enabled: the MeshFilter is another component,
// which may be set after this one's fields are read.
#pragma once

#include "engine/mesh/mesh_data.h"
#include "engine/physics/collider.h"

namespace velmoro::engine {

class MeshCollider : public Collider {
  public:
    bool isConvex = false;
    // The mesh to collide with; none: the MeshFilter's on the same object.
    MeshHandle mesh;

    static void describe(ClassBuilder<MeshCollider>& c);

  protected:
    ColliderShape makeShape(const Vec3& scale) const override;
};

}  // namespace velmoro::engine
