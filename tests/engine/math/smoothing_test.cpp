// The critically damped approach: values worked out by hand, the overshoot rule, both overloads.
#include "engine/math/smoothing.h"

#include <gtest/gtest.h>

#include "vec_near.h"

namespace velmoro::engine {
namespace {

struct Step {
    float current;
    float target;
    float velocity;
    float smoothTime;
    float dt;
};

TEST(DampedApproach, MatchesValuesWorkedOutByHand) {
    struct Row {
        Step in;
        float result;
        float velocity;
    };
    const Row rows[] = {
        // From below at rest. w = 2/0.3 = 6.6667, x = w*dt = 0.13333,
        // k = 1/(1 + 0.13333 + 0.48*0.017778 + 0.235*0.0023704) = 1/1.142424 = 0.875332;
        // change = -10, temp = (0 + 6.6667*-10)*0.02 = -1.33333;
        // velocity = (0 - 6.6667*-1.33333)*k = 8.88889*k = 7.780729;
        // result = 10 + (-10 - 1.33333)*k = 10 - 9.920429 = 0.079571.
        {{0, 10, 0, 0.3f, 0.02f}, 0.079571f, 7.780729f},
        // The next step, carrying that velocity in: change = -9.920429,
        // temp = (7.780729 - 66.13619)*0.02 = -1.167109, velocity = (7.780729 + 7.780729)*k,
        // result = 10 + (-11.087538)*k.
        {{0.0795709f, 10, 7.780729f, 0.3f, 0.02f}, 0.294723f, 13.621441f},
        // From above, the mirror image of the first row.
        {{10, 0, 0, 0.3f, 0.02f}, 9.920429f, -7.780729f},
        // Smooth time 0 is taken as 0.0001 (w = 20000, x = 400, k = 1/15117201):
        // temp = -4000, velocity = 8e7*k = 5.291985, result = 10 - 4010*k = 9.999735.
        {{0, 10, 0, 0, 0.02f}, 9.999735f, 5.291985f},
        // A negative smooth time is clamped the same way.
        {{0, 10, 0, -1, 0.02f}, 9.999735f, 5.291985f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.in.current << " -> " << row.in.target << " T " << row.in.smoothTime);
        float velocity = row.in.velocity;
        const float result =
            damped_approach(row.in.current, row.in.target, velocity, row.in.smoothTime, row.in.dt);
        EXPECT_NEAR(result, row.result, 2e-5f);
        EXPECT_NEAR(velocity, row.velocity, 1e-4f);
    }
}

TEST(DampedApproach, AResultPastTheTargetIsExactlyTheTargetAtRest) {
    const Step rows[] = {
        // A big incoming velocity: temp = (1000 - 66.67)*0.02 = 18.67, result 17.59 > 10.
        {0, 10, 1000, 0.3f, 0.02f},
        // A long step with velocity: temp = (100 - 66.67)*1 = 33.3, result 10.24 > 10.
        {0, 10, 100, 0.3f, 1.0f},
        // From above, passing below the target.
        {10, 0, -1000, 0.3f, 0.02f},
        // At rest on the target stays there.
        {4, 4, 0, 0.3f, 0.02f},
    };
    for (const Step& row : rows) {
        SCOPED_TRACE(testing::Message() << row.current << " -> " << row.target << " v "
                                        << row.velocity << " dt " << row.dt);
        float velocity = row.velocity;
        EXPECT_EQ(damped_approach(row.current, row.target, velocity, row.smoothTime, row.dt),
                  row.target);
        EXPECT_EQ(velocity, 0.0f);
    }
}

TEST(DampedApproach, SettlesOnTheTargetWithoutPassingIt) {
    float current = 0.0f;
    float velocity = 0.0f;
    for (int step = 0; step < 200; ++step) {
        const float next = damped_approach(current, 10.0f, velocity, 0.3f, 0.02f);
        ASSERT_GE(next, current) << "step " << step;
        ASSERT_LE(next, 10.0f) << "step " << step;
        current = next;
    }
    EXPECT_NEAR(current, 10.0f, 1e-3f);
}

TEST(DampedApproachVec3, StepsTheWholeVectorLikeEachAxisAlone) {
    struct Row {
        Vec3 current;
        Vec3 target;
        Vec3 velocity;
        float smoothTime;
    };
    const Row rows[] = {
        {{0, 10, -4}, {10, 0, 6}, {1, 2, 3}, 0.3f},  // each axis its own way, none passing
        {{0, 10, -4}, {10, 0, 6}, {1, 2, 3}, 0.0f},  // smooth time 0 clamped on the vector too
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.smoothTime);
        Vec3 velocity = row.velocity;
        const Vec3 result =
            damped_approach(row.current, row.target, velocity, row.smoothTime, 0.02f);
        for (int i = 0; i < 3; ++i) {
            float axisVelocity = row.velocity[i];
            const float axis =
                damped_approach(row.current[i], row.target[i], axisVelocity, row.smoothTime, 0.02f);
            EXPECT_NEAR(result[i], axis, 1e-4f) << "axis " << i;
            EXPECT_NEAR(velocity[i], axisVelocity, 1e-3f) << "axis " << i;
        }
    }
}

TEST(DampedApproachVec3, PassingIsJudgedOnTheWholeVector) {
    const Vec3 target{10, 10, 0};

    // Both axes run past: the result is the target and the velocity is zero.
    Vec3 velocity{1000, 1000, 0};
    EXPECT_EQ(damped_approach(kVec3Zero, target, velocity, 0.3f, 0.02f), target);
    EXPECT_EQ(velocity, kVec3Zero);

    // x runs past (17.59) while y swings back (-8.67): dot((10, 10), (7.59, -18.67)) < 0, so the
    // vector has not passed the target and keeps its step, where x alone would have been snapped.
    velocity = {1000, -500, 0};
    const Vec3 result = damped_approach(kVec3Zero, target, velocity, 0.3f, 0.02f);
    EXPECT_TRUE(vecNear(result, {17.58621f, -8.67375f, 0}, 1e-3f));
    EXPECT_TRUE(vecNear(velocity, {766.4018f, -371.5298f, 0}, 1e-2f));
}

TEST(DampedApproach, ALimitedSpeedMovesFromWhereTheValueIs) {
    // 50 away with a limit of 4 per second: one 0.02 s step may cover little ground, not leap to
    // within the limit's reach of the target.
    float velocity = 0.0f;
    const float result = damped_approach(0.0f, 50.0f, velocity, 0.5f, 0.02f, 4.0f);
    EXPECT_GT(result, 0.0f);
    EXPECT_LT(result, 0.1f);
    EXPECT_GT(velocity, 0.0f);
}

TEST(DampedApproachVec3, TheSpeedLimitAppliesToTheLength) {
    // Target 50 away along (0.6, 0.8); a limit on the length keeps the direction, where a limit
    // on each axis would not.
    const Vec3 direction{0.6f, 0.8f, 0.0f};
    Vec3 velocity = kVec3Zero;
    const Vec3 result = damped_approach(kVec3Zero, direction * 50.0f, velocity, 0.5f, 0.02f, 4.0f);
    float speed = 0.0f;
    const float distance = damped_approach(0.0f, 50.0f, speed, 0.5f, 0.02f, 4.0f);
    EXPECT_TRUE(vecNear(result, direction * distance, 1e-4f));
    EXPECT_TRUE(vecNear(velocity, direction * speed, 1e-4f));
}

}  // namespace
}  // namespace velmoro::engine
