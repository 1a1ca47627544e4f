// Mesh colliders: render meshes as static triangle meshes and as convex hulls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/mesh/mesh_filter.h"
#include "engine/physics/mesh_collider.h"
#include "physics_fixture.h"

namespace velmoro::engine::testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

class MeshColliderTest : public PhysicsFixture, public ::testing::Test {
  protected:
    SceneObject& meshObject(const std::string& name, const Vec3& position, const Vec3& scale,
                            MeshHandle mesh, bool isConvex, bool isDynamic) {
        SceneObject& o = hidden(name, position);
        o.transform().setLocalScale(scale);
        if (isDynamic) o.addComponent<Rigidbody>();
        o.addComponent<MeshFilter>().mesh = std::move(mesh);
        o.addComponent<MeshCollider>().isConvex = isConvex;
        o.setActive(true);
        return o;
    }
};

TEST_F(MeshColliderTest, RenderMeshesCollideAsTrianglesOrHulls) {
    // A 20 m plane of triangles holds a cube that collides as its hull.
    SceneObject& ground =
        meshObject("Ground", Vec3(0.0f), {20.0f, 1.0f, 20.0f}, makePlane(), false, false);
    SceneObject& cube = meshObject("Cube", {0.0f, 3.0f, 0.0f}, Vec3(1.0f), makeCube(), true, true);
    // Carried by a dynamic body, a mesh not marked convex collides as its hull too.
    SceneObject& ball =
        meshObject("Ball", {4.0f, 3.0f, 0.0f}, Vec3(2.0f), makeSphere(), false, true);
    seconds(3.0f);
    EXPECT_NEAR(cube.transform().position().y, 0.5f, 0.06f);
    EXPECT_NEAR(ball.transform().position().y, 1.0f, 0.1f);
    const auto hit = physics->raycast({-5.0f, 2.0f, 3.0f}, kVec3Down, 5.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(&hit->collider->object(), &ground);
    EXPECT_NEAR(hit->point.y, 0.0f, 1e-4f);
}

TEST_F(MeshColliderTest, RampMeshLiftsARayHit) {
    meshObject("Ramp", Vec3(0.0f), {4.0f, 2.0f, 4.0f}, makeWedge(), false, false);
    // The wedge rises toward +z: higher toward its back.
    const auto low = physics->raycast({0.0f, 5.0f, -1.0f}, kVec3Down, 10.0f);
    const auto high = physics->raycast({0.0f, 5.0f, 1.0f}, kVec3Down, 10.0f);
    ASSERT_TRUE(low && high);
    EXPECT_GT(high->point.y, low->point.y + 0.5f);
}

TEST_F(MeshColliderTest, MeshColliderWithoutAMeshSaysSoAndDoesNotCollide) {
    SceneObject& o = hidden("Bare", Vec3(0.0f));
    auto& collider = o.addComponent<MeshCollider>();
    o.setActive(true);
    EXPECT_FALSE(collider.isColliding());
    EXPECT_THAT(world.log().recorded(),
                Contains(HasSubstr("MeshCollider on 'Bare' does not collide: it has no mesh")));
    EXPECT_FALSE(physics->raycast({0.0f, 5.0f, 0.0f}, kVec3Down, 10.0f).has_value());
}

}  // namespace
}  // namespace velmoro::engine::testing
