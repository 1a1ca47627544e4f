// Mesh colliders: Bullet triangle meshes and convex hulls from render meshes.
#include "engine/physics/mesh_collider.h"

#include <cmath>

#include <btBulletCollisionCommon.h>

#include "engine/mesh/mesh_filter.h"
#include "engine/physics/rigidbody.h"

namespace velmoro::engine {
namespace {

// The scaled vertices and the triangles a Bullet triangle mesh points into.
struct TriangleArrays {
    // Packed without padding, so Bullet is given a stride of three scalars.
    std::vector<btScalar> vertices;  // x, y, z of each vertex
    std::vector<int> indices;
    // Holds raw pointers into both vectors, which must not grow or be reassigned once it is built.
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
};

// What is wrong with a mesh for colliding, or nothing.
std::string meshProblem(const MeshData& mesh) {
    if (mesh.positions.empty()) return fmt::format("mesh '{}' has no vertices", mesh.name);
    for (const Vec3& p : mesh.positions) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            return fmt::format("mesh '{}' has a vertex that is not a number", mesh.name);
        }
    }
    if (mesh.indices.size() % 3 != 0) {
        return fmt::format("mesh '{}' has {} indices, not whole triangles", mesh.name,
                           mesh.indices.size());
    }
    for (std::uint32_t index : mesh.indices) {
        // Bullet would follow such an index past the end of the vertices.
        if (index >= mesh.positions.size()) {
            return fmt::format("mesh '{}' has a triangle on vertex {} of {}", mesh.name, index,
                               mesh.positions.size());
        }
    }
    return {};
}

}  // namespace

void MeshCollider::describe(ClassBuilder<MeshCollider>& c) {
    c.inherit<Collider>()
        .field("isConvex", &MeshCollider::isConvex)
        .field("mesh", &MeshCollider::mesh);
}

ColliderShape MeshCollider::makeShape(const Vec3& scale) const {
    ColliderShape made;
    MeshHandle source = mesh;
    if (!source) {
        // The collider's own mesh wins; the filter is asked only when there is none.
        if (const auto* filter = getComponent<MeshFilter>()) source = filter->mesh;
    }
    if (!source) {
        made.error = "it has no mesh, and its object has no MeshFilter with one";
        return made;
    }
    if (std::string problem = meshProblem(*source); !problem.empty()) {
        made.error = std::move(problem);
        return made;
    }
    // Shared, so that a triangle mesh can keep the arrays alive after this returns.
    auto arrays = std::make_shared<TriangleArrays>();
    arrays->vertices.reserve(source->positions.size() * 3);
    for (const Vec3& p : source->positions) {
        const Vec3 scaled = p * scale;
        arrays->vertices.insert(arrays->vertices.end(), {scaled.x, scaled.y, scaled.z});
    }
    const Rigidbody* body = object().getComponentInParent<Rigidbody>();
    const bool isHull = isConvex || (body != nullptr && !body->isKinematic());
    if (isHull) {
        // Bullet copies a hull's points, so the arrays may go when this returns. The stride is
        // given because Bullet expects four-scalar vectors by default.
        auto hull = std::make_unique<btConvexHullShape>(arrays->vertices.data(),
                                                        static_cast<int>(source->positions.size()),
                                                        static_cast<int>(3 * sizeof(btScalar)));
        hull->optimizeConvexHull();
        made.shape = std::move(hull);
        return made;
    }
    // Tested only after the hull, which needs vertices but no triangles.
    if (source->indices.empty()) {
        made.error = fmt::format("mesh '{}' has no triangles", source->name);
        return made;
    }
    // Copied, because Bullet reads signed ints and the source mesh may go before the shape.
    arrays->indices.assign(source->indices.begin(), source->indices.end());
    arrays->mesh = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(source->triangleCount()), arrays->indices.data(),
        static_cast<int>(3 * sizeof(int)), static_cast<int>(source->positions.size()),
        arrays->vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
    made.shape = std::make_unique<btBvhTriangleMeshShape>(arrays->mesh.get(), true);
    // Moving the shared pointer leaves the arrays where they are, so the shape's pointers hold.
    // ColliderShape declares keepAlive before shape, so the shape is destroyed first.
    made.keepAlive = std::move(arrays);
    return made;
}

}  // namespace velmoro::engine
