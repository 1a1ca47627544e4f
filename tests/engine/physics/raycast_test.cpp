// Ray casts: the closest solid collider along a ray, within a distance.
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace velmoro::engine::testing {
namespace {

// Casts rays into small scenes and checks which collider comes back, and where. A cast takes an
// origin, a direction and a reach, and gives an empty result when nothing solid is hit. Tests that
// go through a table build a fresh PhysicsFixture for each row, leaving the inherited one unused,
// so no collider carries over. Where code moves a collider, a step has to run before the ray is
// cast.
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
        // In a shared world the first row's floor, 0.5 m down, would still be hit in the 0.9 m
        // row.
        PhysicsFixture fixture;
        // The argument is the height of the floor's top: 9.5 and 9.1 here, while the ray ends at
        // 9.2.
        SceneObject& ground = fixture.floor(10.0f - c.floorBelow, "Ground");
        const auto hit = fixture.physics->raycast({1.0f, 10.0f, 2.0f}, kVec3Down, 0.8f);
        // Fatal on a mismatch, so the checks below do not read an empty result.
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

    // The ray crosses Zone, which spans y = 1 to 3, and goes on to the floor. Its direction has
    // length 2, so it need not be normalised.
    const auto down = physics->raycast({0.0f, 5.0f, 0.0f}, {0.0f, -2.0f, 0.0f}, 10.0f);
    ASSERT_TRUE(down.has_value());
    EXPECT_EQ(down->collider->object().name(), "Floor");

    const auto onLid = physics->raycast({5.0f, 5.0f, 0.0f}, kVec3Down, 10.0f);
    ASSERT_TRUE(onLid.has_value());
    // The hit names the object that holds the collider, not the crate above it that holds the
    // Rigidbody.
    EXPECT_EQ(&onLid->collider->object(), &lid);
    // The lid's position is local: 0.5 + 1 puts its centre at 1.5 and its top at 2.
    EXPECT_NEAR(onLid->point.y, 2.0f, 1e-3f);

    // At y = 0.5 the ray runs below Zone and meets the crate's side at x = 4.5.
    const auto side = physics->raycast({0.0f, 0.5f, 0.0f}, kVec3Right, 10.0f);
    ASSERT_TRUE(side.has_value());
    EXPECT_EQ(&side->collider->object(), &crate);
}

// A static box under a parent, moved by code between steps in each of the ways code can move
// it: the next step finds it where it now is and not where it was.
TEST_F(RaycastTest, StaticCollidersMovedByCodeAreWhereTheNextStepFindsThem) {
    struct Case {
        const char* what;
        // Each row uses the transforms it needs and must leave the box at x = 20, z = 0.
        void (*move)(Transform& box, Transform& parent, Transform& elsewhere);
    };
    const Case cases[] = {
        {"its own position",
         [](Transform& box, Transform&, Transform&) {
             box.setLocalPosition({20, 0, 0});
         }},
        {"its parent's position",
         [](Transform&, Transform& parent, Transform&) {
             parent.setPosition({20, 0, 0});
         }},
        {"its parent turned about the origin",
         [](Transform&, Transform& parent, Transform&) {
             parent.setPosition({20, 0, 0});
             parent.setEulerAngles({0, 90, 0});
         }},
        {"a new parent", [](Transform& box, Transform&,
                            Transform& elsewhere) { box.setParent(&elsewhere, false); }},
        {"twice, the first move unseen",
         [](Transform& box, Transform& parent, Transform&) {
             // -30 + 50 = 20: only the sum of both moves counts, as no step runs between them.
             parent.setPosition({-30, 0, 0});
             box.setLocalPosition({50, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        PhysicsFixture fixture;
        SceneObject& parent = fixture.hidden("Parent", {0, 0, 0});
        parent.setActive(true);
        SceneObject& elsewhere = fixture.hidden("Elsewhere", {20, 0, 0});
        elsewhere.setActive(true);
        SceneObject& box = fixture.box("Box", {0, 0, 0}, {2, 2, 2}, &parent);
        // The box is 2 m wide, so a hit means that it lies within 1 m of x, at z = 0.
        const auto isHitAt = [&fixture](float x) {
            return fixture.physics->raycast({x, 5, 0}, kVec3Down, 10).has_value();
        };
        fixture.steps(2);
        // Proves that physics had the box at the old place, or the miss checked after the move
        // would mean nothing.
        ASSERT_TRUE(isHitAt(0)) << c.what;
        c.move(box.transform(), parent.transform(), elsewhere.transform());
        fixture.steps(1);
        EXPECT_TRUE(isHitAt(20)) << c.what;
        EXPECT_FALSE(isHitAt(0)) << c.what;
        // And again, a step later: the first move was not its last.
        parent.transform().setPosition(parent.transform().position() + Vec3(0, 0, 40));
        // Both possible parents move, so the box goes along in the row that gave it a new one too.
        elsewhere.transform().setPosition(elsewhere.transform().position() + Vec3(0, 0, 40));
        fixture.steps(1);
        EXPECT_TRUE(fixture.physics->raycast({20, 5, 40}, kVec3Down, 10).has_value()) << c.what;
        EXPECT_FALSE(isHitAt(20)) << c.what;
    }
}

TEST_F(RaycastTest, DegenerateRaysFindNothing) {
    floor();
    // Each of these spoils one argument of a ray that would otherwise hit the floor 1 m below.
    EXPECT_FALSE(physics->raycast({0.0f, 1.0f, 0.0f}, Vec3(0.0f), 5.0f).has_value());
    EXPECT_FALSE(physics->raycast({0.0f, 1.0f, 0.0f}, kVec3Down, 0.0f).has_value());
    EXPECT_FALSE(physics->raycast({0.0f, 1.0f, 0.0f}, kVec3Down, -1.0f).has_value());
    EXPECT_FALSE(physics->raycast({0.0f, std::nanf(""), 0.0f}, kVec3Down, 5.0f).has_value());
}

}  // namespace
}  // namespace velmoro::engine::testing
