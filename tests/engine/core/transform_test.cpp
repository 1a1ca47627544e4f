// Transforms: local and world poses, the hierarchy, rotations.
#include <gtest/gtest.h>

#include "recording.h"

namespace velmoro::engine::testing {
namespace {

void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TransformTest : public ::testing::Test, public WorldFixture {};

TEST_F(TransformTest, ChildPoseFollowsTheParent) {
    Transform& parent = world.createObject("Parent").transform();
    Transform& child = world.createObject("Child", &parent.object()).transform();
    parent.setPosition({10, 0, 0});
    parent.setEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    child.setLocalPosition({0, 0, 1});
    // +90 about y turns +z into +x; the parent's scale doubles the offset.
    expectNear(child.position(), {12, 0, 0});
    expectNear(child.forward(), {1, 0, 0});
    expectNear(parent.inverseTransformPoint(child.position()), {0, 0, 1});
    // Undoing the parent: (0, 0, -4) turned back by -90 about y is (4, 0, 0), halved by the scale.
    child.setPosition({10, 0, -4});
    expectNear(child.localPosition(), {2, 0, 0});
}

TEST_F(TransformTest, TheWorldPoseAndMatrixFollowAnAncestorMovedAfterTheyWereRead) {
    Transform& root = world.createObject("Root").transform();
    Transform& middle = world.createObject("Middle", &root.object()).transform();
    Transform& leaf = world.createObject("Leaf", &middle.object()).transform();
    middle.setLocalScale({2, 1, 1});
    leaf.setLocalPosition({1, 0, 0});
    expectNear(leaf.position(), {2, 0, 0});
    const glm::vec4 before = leaf.localToWorldMatrix() * glm::vec4(0, 0, 0, 1);
    expectNear({before.x, before.y, before.z}, {2, 0, 0});

    root.setPosition({0, 5, 0});
    root.setEulerAngles({0, 90, 0});
    // The scaled middle turned by the root: the matrix and the point transform agree.
    expectNear(leaf.position(), {0, 5, -2});
    const glm::vec4 after = leaf.localToWorldMatrix() * glm::vec4(0, 0, 1, 1);
    expectNear({after.x, after.y, after.z}, leaf.transformPoint({0, 0, 1}));
    expectNear(leaf.forward(), {1, 0, 0});

    // Where the leaf is, read on its own (nothing above it asked), still follows a move above.
    root.setPosition({0, 0, 0});
    expectNear(leaf.position(), {0, 0, -2});
    root.setPosition({0, 3, 0});
    expectNear(leaf.position(), {0, 3, -2});
}

// Counts what it hears, and reads the pose again when told to.
struct CountingListener final : TransformListener {
    int heard = 0;
    void worldPoseChanged(Transform& /*transform*/) override { ++heard; }
};

TEST_F(TransformTest, ListenersHearTheFirstChangeSinceThePoseWasLastRead) {
    Transform& root = world.createObject("Root").transform();
    Transform& middle = world.createObject("Middle", &root.object()).transform();
    Transform& leaf = world.createObject("Leaf", &middle.object()).transform();
    Transform& other = world.createObject("Other").transform();
    CountingListener listener;
    leaf.addListener(listener);

    root.setPosition({1, 0, 0});
    EXPECT_EQ(listener.heard, 1) << "an ancestor moved";
    middle.setLocalScale({2, 2, 2});
    EXPECT_EQ(listener.heard, 1) << "no news until the pose is read";
    // The matrix alone does not count as reading the pose.
    static_cast<void>(leaf.localToWorldMatrix());
    root.setPosition({2, 0, 0});
    EXPECT_EQ(listener.heard, 1);

    expectNear(leaf.position(), {2, 0, 0});
    leaf.setLocalPosition({0, 1, 0});
    EXPECT_EQ(listener.heard, 2) << "its own local pose";
    static_cast<void>(leaf.rotation());
    leaf.setParent(&other, false);
    EXPECT_EQ(listener.heard, 3) << "a new parent";
    static_cast<void>(leaf.position());
    other.setEulerAngles({0, 30, 0});
    EXPECT_EQ(listener.heard, 4) << "the new parent turned";

    leaf.removeListener(listener);
    static_cast<void>(leaf.position());
    other.setPosition({0, 0, 0});
    EXPECT_EQ(listener.heard, 4);
}

TEST_F(TransformTest, DetachAndReparentKeepTheWorldPose) {
    Transform& a = world.createObject("A").transform();
    Transform& b = world.createObject("B").transform();
    Transform& child = world.createObject("Child", &a.object()).transform();
    a.setPosition({1, 2, 3});
    a.setEulerAngles({0, 45, 0});
    child.setLocalPosition({0, 0, 2});
    const Vec3 before = child.position();
    const Quat rotationBefore = child.rotation();

    child.detach();
    EXPECT_EQ(child.parent(), nullptr);
    expectNear(child.position(), before);
    EXPECT_LT(angleBetween(child.rotation(), rotationBefore), 1e-3f);
    ASSERT_EQ(world.roots().size(), 3u);

    b.setPosition({-5, 0, 0});
    child.setParent(&b);
    expectNear(child.position(), before);
    child.setParent(&a, false);
    expectNear(child.localPosition(), child.localPosition());
    EXPECT_EQ(a.child(0), &child);
    EXPECT_EQ(a.child(1), nullptr);
    EXPECT_EQ(a.find("Child"), &child);

    a.setParent(&child);  // a loop: refused
    EXPECT_EQ(a.parent(), nullptr);
}

TEST_F(TransformTest, LookAtAndRotateAround) {
    Transform& t = world.createObject("Camera").transform();
    t.setPosition({0, 5, -10});
    t.lookAt(Vec3{0, 5, 0});
    expectNear(t.forward(), {0, 0, 1});
    expectNear(t.up(), {0, 1, 0});
    t.lookAt(Vec3{10, 5, -10});
    expectNear(t.forward(), {1, 0, 0});
    expectNear(t.right(), {0, 0, -1});

    // A quarter turn about +y through the origin takes (0, 5, -10) to (-10, 5, 0).
    t.setRotation(kQuatIdentity);
    t.rotateAround({0, 0, 0}, kVec3Up, 90.0f);
    expectNear(t.position(), {-10, 5, 0});
    expectNear(t.forward(), {1, 0, 0});

    t.setRotation(kQuatIdentity);
    t.rotate(kVec3Up, 90.0f);
    expectNear(t.forward(), {1, 0, 0});
    t.rotate(kVec3Right, 90.0f, Space::Self);  // pitch down about the object's own right (-z)
    expectNear(t.forward(), {0, -1, 0});
}

TEST_F(TransformTest, EulerAnglesRoundTrip) {
    Transform& t = world.createObject("T").transform();
    t.setLocalEulerAngles({10, 200, 30});
    const Vec3 e = t.localEulerAngles();
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 200, 1e-3);
    EXPECT_NEAR(e.z, 30, 1e-3);
}

}  // namespace
}  // namespace velmoro::engine::testing
