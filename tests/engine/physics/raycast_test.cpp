// Ray casts: the closest solid collider along a ray, within a distance.
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace velmoro::engine::testing {
namespace {

class RaycastTest : public PhysicsFixture, public ::testing::Test {};

TEST_F(RaycastTest, CameraClearanceRayFindsOnlyWhatIsWithinReach) {
    struct Case {
        float floorBelow;  // m under the ray's origin
        bool isHit;
    };
    const Case cases[] = {
        {0.5f, true},   // within the 0.8 m clearance
        {0.9f, false},  // out of reach
    };
    for (const Case& c : cases) {
        PhysicsFixture fixture;
        SceneObject& ground = fixture.floor(10.0f - c.floorBelow, "Ground");
        const auto hit = fixture.physics->raycast({1.0f, 10.0f, 2.0f}, kVec3Down, 0.8f);
        ASSERT_EQ(hit.has_value(), c.isHit) << "floor " << c.floorBelow << " m below";
        if (!hit) continue;
        EXPECT_NEAR(hit->point.y, 10.0f - c.floorBelow, 1e-4f);
        EXPECT_NEAR(hit->point.x, 1.0f, 1e-4f);
        EXPECT_NEAR(hit->distance, c.floorBelow, 1e-4f);
        EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
        EXPECT_EQ(&hit->collider->object(), &ground);
    }
}

TEST_F(RaycastTest, RaysPassTriggersAndHitBodiesAndTheirChildColliders) {
    floor();
    trigger("Zone", {0.0f, 2.0f, 0.0f}, Vec3(2.0f));
    SceneObject& crate = dynamicBox("Crate", {5.0f, 0.5f, 0.0f}, Vec3(1.0f));
    SceneObject& lid = box("Lid", {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, &crate);

    const auto down = physics->raycast({0.0f, 5.0f, 0.0f}, {0.0f, -2.0f, 0.0f}, 10.0f);
    ASSERT_TRUE(down.has_value());
    EXPECT_EQ(down->collider->object().name(), "Floor");

    const auto onLid = physics->raycast({5.0f, 5.0f, 0.0f}, kVec3Down, 10.0f);
    ASSERT_TRUE(onLid.has_value());
    EXPECT_EQ(&onLid->collider->object(), &lid);
    EXPECT_NEAR(onLid->point.y, 2.0f, 1e-3f);

    const auto side = physics->raycast({0.0f, 0.5f, 0.0f}, kVec3Right, 10.0f);
    ASSERT_TRUE(side.has_value());
    EXPECT_EQ(&side->collider->object(), &crate);
}

TEST_F(RaycastTest, DegenerateRaysFindNothing) {
    floor();
    EXPECT_FALSE(physics->raycast({0.0f, 1.0f, 0.0f}, Vec3(0.0f), 5.0f).has_value());
    EXPECT_FALSE(physics->raycast({0.0f, 1.0f, 0.0f}, kVec3Down, 0.0f).has_value());
    EXPECT_FALSE(physics->raycast({0.0f, 1.0f, 0.0f}, kVec3Down, -1.0f).has_value());
    EXPECT_FALSE(physics->raycast({0.0f, std::nanf(""), 0.0f}, kVec3Down, 5.0f).has_value());
}

}  // namespace
}  // namespace velmoro::engine::testing
