// Animators: sampling clips, and animated colliders as kinematic bodies (lifts and barriers).
#include <gtest/gtest.h>

#include "engine/physics/animator.h"
#include "physics_fixture.h"

namespace velmoro::engine::testing {
namespace {

TransformClip riseAndTurn(bool isLooping) {
    TransformClip clip;
    clip.hasPosition = true;
    clip.hasRotation = true;
    clip.isLooping = isLooping;
    clip.keys = {{1.0f, {0.0f, 0.0f, 0.0f}, kQuatIdentity},
                 {3.0f, {0.0f, 4.0f, 0.0f}, quatFromEuler({0.0f, 90.0f, 0.0f})}};
    return clip;
}

TEST(TransformClipTest, SamplesHoldTheEndsAndBlendBetweenKeys) {
    struct Case {
        bool isLooping;
        double seconds;
        float height;
        float yaw;  // degrees
    };
    const Case cases[] = {
        {false, 0.0, 0.0f, 0.0f},   // before the first key: the first key
        {false, 2.0, 2.0f, 45.0f},  // halfway between the keys
        {false, 9.0, 4.0f, 90.0f},  // after the end of a clip that does not loop: the last key
        {true, 5.0, 2.0f, 45.0f},   // a looping clip starts over after its 3 s
        {true, 6.5, 0.0f, 0.0f},    // ... and holds its first key before that key's time again
    };
    for (const Case& c : cases) {
        const TransformKey pose = riseAndTurn(c.isLooping).sample(c.seconds);
        EXPECT_NEAR(pose.position.y, c.height, 1e-4f) << "at " << c.seconds << " s";
        EXPECT_NEAR(angleBetween(pose.rotation, quatFromEuler({0.0f, c.yaw, 0.0f})), 0.0f, 0.05f)
            << "at " << c.seconds << " s";
    }
}

class AnimatorTest : public PhysicsFixture, public ::testing::Test {
  protected:
    // A platform that rises 3 m in 3 s once its animator is enabled.
    SceneObject& lift() {
        SceneObject& platform = hidden("Lift", {0.0f, 0.1f, 0.0f});
        platform.addComponent<BoxCollider>().size = {6.0f, 0.2f, 8.0f};
        auto& animator = platform.addComponent<Animator>();
        animator.clip.hasPosition = true;
        animator.clip.keys = {{0.0f, {0.0f, 0.1f, 0.0f}, kQuatIdentity},
                              {3.0f, {0.0f, 3.1f, 0.0f}, kQuatIdentity}};
        animator.setEnabled(false);
        platform.setActive(true);
        return platform;
    }
};

TEST_F(AnimatorTest, LiftRaisesACarStandingOnIt) {
    floor();
    SceneObject& platform = lift();
    TestCar c = car({0.0f, 0.8f, 0.0f});
    seconds(1.0f);
    EXPECT_EQ(c.groundedCount(), 4);
    WheelHit hit;
    ASSERT_TRUE(c.wheels[0]->getGroundHit(hit));
    EXPECT_EQ(&hit.collider->object(), &platform);
    const float startY = c.position().y;

    platform.getComponent<Animator>()->setEnabled(true);
    seconds(4.0f);
    EXPECT_NEAR(platform.transform().position().y, 3.1f, 1e-4f);
    EXPECT_NEAR(c.position().y, startY + 3.0f, 0.05f);
    EXPECT_EQ(c.groundedCount(), 4);
    EXPECT_NEAR(c.position().z, 0.0f, 0.1f);
}

TEST_F(AnimatorTest, DisabledAnimatorHoldsItsPoseAndGoesOnWhenEnabledAgain) {
    SceneObject& platform = lift();
    auto& animator = *platform.getComponent<Animator>();
    animator.setEnabled(true);
    seconds(1.0f);
    animator.setEnabled(false);
    const float heldAt = platform.transform().position().y;
    EXPECT_NEAR(heldAt, 1.1f, 0.03f);
    seconds(1.0f);
    EXPECT_EQ(platform.transform().position().y, heldAt);
    animator.setEnabled(true);
    seconds(0.5f);
    EXPECT_NEAR(platform.transform().position().y, heldAt + 0.5f, 0.03f);
}

TEST_F(AnimatorTest, MovingBarrierHitsTheCarOnItsStand) {
    floor();
    TestCar c = car({0.0f, 0.6f, 0.0f});
    auto& carLog = c.root->addComponent<ContactLog>();
    seconds(0.5f);
    // The barrier sweeps its stand at 3 m/s into the car's side.
    SceneObject& barrier = hidden("Animated_Barrier", {-4.0f, 0.0f, 0.0f});
    auto& animator = barrier.addComponent<Animator>();
    animator.clip.hasPosition = true;
    animator.clip.keys = {{0.0f, {-4.0f, 0.0f, 0.0f}, kQuatIdentity},
                          {2.0f, {2.0f, 0.0f, 0.0f}, kQuatIdentity}};
    SceneObject& stand = box("stand_left", {0.0f, 1.0f, 0.0f}, {0.5f, 2.0f, 1.0f}, &barrier);
    auto& barrierLog = barrier.addComponent<ContactLog>();
    barrier.setActive(true);
    seconds(2.5f);

    for (auto& h : carLog.heard) printf("%s\n", h.c_str());
    ASSERT_EQ(carLog.collisions.size(), 1u);
    EXPECT_EQ(carLog.collisions.front().object, &stand);
    EXPECT_EQ(carLog.collisions.front().rigidbody, nullptr);
    ASSERT_EQ(barrierLog.collisions.size(), 1u);
    EXPECT_EQ(barrierLog.collisions.front().object, c.root);
    // The car was pushed ahead of the stand; the barrier went its way.
    EXPECT_GT(c.position().x, 2.0f + 0.25f + 0.9f - 0.1f);
    EXPECT_NEAR(barrier.transform().position().x, 2.0f, 1e-4f);
}

}  // namespace
}  // namespace velmoro::engine::testing
