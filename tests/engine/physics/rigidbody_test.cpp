// Rigid bodies: falling and resting, the kinematic switch, moving through the step, and time.
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace velmoro::engine::testing {
namespace {

// Drops, pushes, turns and freezes bodies in the fixture's world, and compares their transforms
// and Rigidbody state after a number of steps. A test sets up objects, changes them through the
// body or through the transform, and then steps, since motion happens only in the step. Some
// effects are checked with no step between: a switch to kinematic clears the velocity, and a
// collider knows its body as soon as that is added or disabled.
class RigidbodyTest : public PhysicsFixture, public ::testing::Test {};

TEST_F(RigidbodyTest, DroppedBoxComesToRestOnTheFloor) {
    floor();
    SceneObject& crate = dynamicBox("Crate", {0.0f, 3.0f, 0.0f}, Vec3(1.0f), 10.0f);
    seconds(3.0f);
    const auto& body = *crate.getComponent<Rigidbody>();
    // A 1 m box rests with its centre half its height above the floor's top at 0.
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
    EXPECT_LT(glm::length(body.velocity()), 0.05f);
    // Sleep comes only after a body has been at rest for a while, hence the second wait.
    seconds(3.0f);
    EXPECT_TRUE(body.isSleeping());
}

TEST_F(RigidbodyTest, SwitchingToKinematicStopsAMovingBodyAtOnce) {
    SceneObject& crate = dynamicBox("Crate", {0.0f, 10.0f, 0.0f}, Vec3(1.0f));
    auto& body = *crate.getComponent<Rigidbody>();
    body.setVelocity({5.0f, 0.0f, 0.0f});
    steps(10);
    body.setIsKinematic(true);
    const Vec3 frozenAt = crate.transform().position();
    steps(25);
    // Compared exactly: even one more step at the old 5 m/s would show.
    EXPECT_EQ(crate.transform().position(), frozenAt);
    EXPECT_EQ(body.velocity(), Vec3(0.0f));

    // A kinematic body follows its transform; handed back, it falls again from rest.
    crate.transform().setPosition({0.0f, 20.0f, 0.0f});
    // The step lets physics take over the new transform before the body is dynamic again.
    steps(1);
    body.setIsKinematic(false);
    // The jump to y = 20 must not be read as a speed and throw the body.
    EXPECT_EQ(body.velocity(), Vec3(0.0f));
    steps(10);
    // The 5 m/s it had before the switch does not come back either.
    EXPECT_NEAR(crate.transform().position().x, 0.0f, 1e-4f);
    EXPECT_LT(crate.transform().position().y, 20.0f);
}

TEST_F(RigidbodyTest, KinematicMovePositionPushesWhatIsInTheWay) {
    floor();
    SceneObject& pusher = dynamicBox("Pusher", {-3.0f, 0.5f, 0.0f}, Vec3(1.0f));
    auto& body = *pusher.getComponent<Rigidbody>();
    body.setIsKinematic(true);
    SceneObject& crate = dynamicBox("Crate", {0.0f, 0.5f, 0.0f}, Vec3(1.0f));
    for (int i = 1; i <= 100; ++i) {
        // Worked out from i each time instead of added up, so rounding does not build up. The last
        // target is -3 + 100 * 0.05 = 2.
        body.movePosition({-3.0f + 0.05f * static_cast<float>(i), 0.5f, 0.0f});
        steps(1);
        // The whole move is done within the one step that follows it.
        EXPECT_NEAR(pusher.transform().position().x, -3.0f + 0.05f * static_cast<float>(i), 1e-4f);
    }
    // The pusher's front ends at x = 2.5, so a crate that was pushed and not passed through is
    // well beyond 1.
    EXPECT_GT(crate.transform().position().x, 1.0f);
}

TEST_F(RigidbodyTest, MovingADynamicBodysTransformPutsItThere) {
    floor();
    SceneObject& crate = dynamicBox("Crate", {0.0f, 0.5f, 0.0f}, Vec3(1.0f));
    seconds(1.0f);
    // The height is the one it rests at, so it has nothing to fall and only x and z change.
    crate.transform().setPosition({4.0f, 0.5f, 2.0f});
    steps(1);
    EXPECT_NEAR(crate.transform().position().x, 4.0f, 1e-3f);
    EXPECT_NEAR(crate.transform().position().z, 2.0f, 1e-3f);
}

TEST_F(RigidbodyTest, TimeScaleZeroRunsNoPhysicsStep) {
    SceneObject& crate = dynamicBox("Crate", {0.0f, 10.0f, 0.0f}, Vec3(1.0f));
    // The crate is already falling when time stops, so standing still is not just its starting
    // state.
    steps(5);
    const Vec3 before = crate.transform().position();
    world.time().setTimeScale(0.0f);
    steps(50);
    EXPECT_EQ(crate.transform().position(), before);
    world.time().setTimeScale(1.0f);
    steps(1);
    EXPECT_LT(crate.transform().position().y, before.y);
}

TEST_F(RigidbodyTest, ColliderOnAChildJoinsTheBodyAbove) {
    floor();
    SceneObject& root = dynamicBox("Root", {0.0f, 5.0f, 0.0f}, Vec3(1.0f));
    SceneObject& arm = box("Arm", {2.0f, 0.0f, 0.0f}, Vec3(1.0f), &root);
    // The collider is found to belong to the parent's body before any step has run.
    EXPECT_EQ(arm.getComponent<BoxCollider>()->attachedRigidbody(), root.getComponent<Rigidbody>());
    seconds(2.0f);
    // The child fell with the body and rests beside it on the floor.
    EXPECT_NEAR(arm.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(root.transform().position().y, 0.5f, 0.05f);

    // Without the body it is a static collider where it stands.
    root.getComponent<Rigidbody>()->setEnabled(false);
    EXPECT_EQ(arm.getComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    // Losing the body does not take the collider out of the physics.
    EXPECT_TRUE(arm.getComponent<BoxCollider>()->isColliding());
}

TEST_F(RigidbodyTest, BodyEnabledAfterItsCollidersTakesThemIn) {
    floor();
    SceneObject& crate = box("Crate", {0.0f, 3.0f, 0.0f}, Vec3(1.0f));
    // The box has been a static collider until now; adding the body must turn it into part of a
    // moving one.
    auto& body = crate.addComponent<Rigidbody>();
    EXPECT_EQ(crate.getComponent<BoxCollider>()->attachedRigidbody(), &body);
    seconds(2.0f);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
}

TEST_F(RigidbodyTest, CentreOfMassMovesWhereTheBodyTurns) {
    SceneObject& bar = dynamicBox("Bar", {0.0f, 10.0f, 0.0f}, {4.0f, 0.2f, 0.2f});
    auto& body = *bar.getComponent<Rigidbody>();
    // With no gravity, turning is the only motion, so the end can be expected to stay put.
    body.setUseGravity(false);
    // The bar is 4 m long, so this is the very end of it.
    body.setCenterOfMass({2.0f, 0.0f, 0.0f});
    body.setAngularVelocity({0.0f, 1.0f, 0.0f});
    seconds(1.0f);
    // Turning about its end at x = 2, the bar's origin swings around that point.
    const Vec3 end = bar.transform().transformPoint({2.0f, 0.0f, 0.0f});
    EXPECT_NEAR(end.x, 2.0f, 1e-3f);
    EXPECT_NEAR(end.z, 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(bar.transform().position(), end), 2.0f, 1e-3f);
    // About 1 rad in 1 s takes the origin roughly 2 * sin(1) = 1.7 m sideways; without this check
    // a bar that never turned would pass.
    EXPECT_GT(std::abs(bar.transform().position().z), 0.5f);
}

TEST_F(RigidbodyTest, FrozenRotationKeepsABodyUpright) {
    floor();
    // A tall box pushed at its top would topple.
    SceneObject& post = dynamicBox("Post", {0.0f, 1.5f, 0.0f}, {0.5f, 3.0f, 0.5f});
    auto& body = *post.getComponent<Rigidbody>();
    body.setFreezeRotation(true, true, true);
    // The speed goes to the body as a whole; it is the floor's friction at the foot that would tip
    // it over.
    body.setVelocity({3.0f, 0.0f, 0.0f});
    seconds(2.0f);
    EXPECT_LT(angleBetween(post.transform().rotation(), kQuatIdentity), 0.01f);
}

}  // namespace
}  // namespace velmoro::engine::testing
