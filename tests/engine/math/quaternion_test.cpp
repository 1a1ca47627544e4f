// Rotations: the Euler convention, look rotations, interpolation and angles.
#include "engine/math/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "vec_near.h"

namespace velmoro::engine {
namespace {

// Two rotations are the same when they move two independent axes alike; comparing angle triples
// or quaternion components would reject q and -q or another triple for the same rotation.
testing::AssertionResult sameRotation(const Quat& actual, const Quat& expected,
                                      float tolerance = 1e-4f) {
    auto x = vecNear(actual * kVec3Right, expected * kVec3Right, tolerance);
    if (!x) return x << " (turned +x)";
    auto y = vecNear(actual * kVec3Up, expected * kVec3Up, tolerance);
    if (!y) return y << " (turned +y)";
    return testing::AssertionSuccess();
}

Quat yawOnly(float degrees) {
    return quatFromEuler({0.0f, degrees, 0.0f});
}

TEST(QuatFromEuler, TurnsTheAxesTheWayTheWorldConventionSays) {
    const float h = std::sqrt(0.5f);
    struct Row {
        Vec3 euler;
        Vec3 in;
        Vec3 out;
    };
    const Row rows[] = {
        // Yaw +90: the convention itself, +z turns toward +x.
        {{0, 90, 0}, kVec3Forward, kVec3Right},
        // Yaw +90 carries +x on by the same quarter turn, to -z.
        {{0, 90, 0}, kVec3Right, kVec3Back},
        // Yaw +45 stops halfway between +z and +x.
        {{0, 45, 0}, kVec3Forward, {h, 0, h}},
        // Pitch +90 by y' = y cos - z sin, z' = y sin + z cos: +y to +z.
        {{90, 0, 0}, kVec3Up, kVec3Forward},
        // Pitch +90 tips the nose down: +z to -y.
        {{90, 0, 0}, kVec3Forward, kVec3Down},
        // Roll +90 by x' = x cos - y sin, y' = x sin + y cos: +x to +y.
        {{0, 0, 90}, kVec3Right, kVec3Up},
        // Roll +90 takes +y on to -x.
        {{0, 0, 90}, kVec3Up, kVec3Left},
        // Pitch first takes +y to +z, then yaw takes +z to +x.
        {{90, 90, 0}, kVec3Up, kVec3Right},
        // Roll first takes +x to +y, which yaw leaves alone (yaw first would end at -z).
        {{0, 90, 90}, kVec3Right, kVec3Up},
        // Roll takes +x to +y, pitch takes +y to +z, yaw takes +z to +x.
        {{90, 90, 90}, kVec3Right, kVec3Right},
        // A full turn more on every angle changes nothing.
        {{450, 450, 450}, kVec3Right, kVec3Right},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("euler " + describe(row.euler));
        EXPECT_TRUE(vecNear(quatFromEuler(row.euler) * row.in, row.out));
    }
}

TEST(QuatFromEuler, AppliesRollThenPitchThenYawAboutTheWorldAxes) {
    const Vec3 euler{25.0f, 70.0f, 40.0f};
    const Quat pitch = quatAngleAxis(euler.x, kVec3Right);
    const Quat yaw = quatAngleAxis(euler.y, kVec3Up);
    const Quat roll = quatAngleAxis(euler.z, kVec3Forward);
    EXPECT_TRUE(sameRotation(quatFromEuler(euler), yaw * pitch * roll));
    // The reverse order is a different rotation, so the test above can tell them apart.
    EXPECT_FALSE(sameRotation(quatFromEuler(euler), roll * pitch * yaw));
}

TEST(EulerFromQuat, GivesBackTheAnglesWhereTheyAreUnique) {
    struct Row {
        Vec3 in;
        Vec3 out;
    };
    const Row rows[] = {
        // Nothing to undo.
        {{0, 0, 0}, {0, 0, 0}},
        // Every angle inside its range and pitch away from ±90.
        {{30, 45, 60}, {30, 45, 60}},
        // Negative angles come back wrapped into 0..360.
        {{-30, -45, -60}, {330, 315, 300}},
        // Angles past a full turn come back wrapped too.
        {{370, 400, 725}, {10, 40, 5}},
        // Yaw half a turn round with a level pitch.
        {{0, 180, 0}, {0, 180, 0}},
        // Pitch just short of straight down, still one triple.
        {{89.0f, 30, 20}, {89.0f, 30, 20}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("euler " + describe(row.in));
        EXPECT_TRUE(vecNear(eulerFromQuat(quatFromEuler(row.in)), row.out, 2e-3f));
    }
}

TEST(EulerFromQuat, RebuildsTheSameRotationWhereTheAnglesAreNotUnique) {
    const Vec3 rows[] = {
        {89.9f, 30, 20},      // nearly straight down: yaw and roll almost share an axis
        {90, 30, 20},         // straight down: only yaw - roll is defined
        {270, 30, 20},        // straight up: only yaw + roll is defined
        {270.1f, 30, 20},     // nearly straight up
        {-89.99f, 200, 300},  // nearly straight up, given as a negative pitch
        {120, 10, 10},        // pitch past the vertical comes back as 60 with yaw and roll flipped
        {180, 0, 0},          // upside down: the same as yaw 180 with roll 180
    };
    for (const Vec3& euler : rows) {
        SCOPED_TRACE("euler " + describe(euler));
        const Vec3 back = eulerFromQuat(quatFromEuler(euler));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        EXPECT_TRUE(sameRotation(quatFromEuler(back), quatFromEuler(euler)));
    }
}

TEST(LookRotation, PointsForwardAndKeepsUpAsCloseToTheHintAsItCan) {
    struct Row {
        Vec3 forward;
        Vec3 upHint;
    };
    const Row rows[] = {
        {kVec3Right, kVec3Up},           // level turn: up stays exactly the hint
        {{1, 1, 0}, kVec3Up},            // looking 45 degrees up: up leans back
        {{0, 0, 2}, {1, 1, 0}},          // forward not unit, hint leaning sideways: up is the hint
        {{0, -1, 1}, {0, 5, 0}},         // hint not unit
        {{-3, 2, -1}, {0.2f, 1, 0.3f}},  // nothing lined up with anything
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("forward " + describe(row.forward));
        const Quat q = lookRotation(row.forward, row.upHint);
        const Vec3 f = glm::normalize(row.forward);
        const Vec3 closestUp = glm::normalize(row.upHint - f * glm::dot(row.upHint, f));
        EXPECT_TRUE(vecNear(q * kVec3Forward, f));
        EXPECT_TRUE(vecNear(q * kVec3Up, closestUp));
    }
}

TEST(LookRotation, AgreesWithTheEulerConvention) {
    EXPECT_TRUE(sameRotation(lookRotation(kVec3Right), quatFromEuler({0, 90, 0})));
    // Looking forward and down at 45 degrees is a pitch of +45 (positive pitch tips the nose down).
    EXPECT_TRUE(sameRotation(lookRotation({0, -1, 1}), quatFromEuler({45, 0, 0})));
}

TEST(LookRotation, LookingStraightUpOrDownKeepsThePitchedUp) {
    // Pitching the nose up by 90 leaves the top of the view facing -z; down, +z.
    EXPECT_TRUE(vecNear(lookRotation(kVec3Up) * kVec3Up, kVec3Back, 1e-5f));
    EXPECT_TRUE(vecNear(lookRotation(kVec3Down) * kVec3Up, kVec3Forward, 1e-5f));
    EXPECT_TRUE(vecNear(lookRotation(kVec3Up) * kVec3Right, kVec3Right, 1e-5f));
}

TEST(LookRotation, LookingAlongTheUpHintStillGivesAProperRotation) {
    struct Row {
        Vec3 forward;
        Vec3 upHint;
    };
    const Row rows[] = {
        {kVec3Up, kVec3Up},            // straight up
        {kVec3Down, kVec3Up},          // straight down
        {{0, 4, 0}, {0, -1, 0}},       // straight up against a downward hint, forward not unit
        {kVec3Forward, kVec3Forward},  // the hint along z, where the fallback axis changes
        {kVec3Right, {-2, 0, 0}},      // along x
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("forward " + describe(row.forward));
        const Quat q = lookRotation(row.forward, row.upHint);
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(std::isnan(q[i]));
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        EXPECT_TRUE(vecNear(q * kVec3Forward, glm::normalize(row.forward)));
        EXPECT_NEAR(glm::dot(q * kVec3Up, row.forward), 0.0f, 1e-5f);
    }
}

TEST(LookRotation, ZeroForwardIsIdentity) {
    EXPECT_EQ(lookRotation(kVec3Zero), kQuatIdentity);
    EXPECT_EQ(lookRotation({0, 1e-7f, 0}, kVec3Right), kQuatIdentity);
}

TEST(Interpolation, TakesTheShortWayRound) {
    // Yaw 350 and yaw 10 lie 20 degrees apart through 0; their quaternions have a negative dot
    // product, so a plain blend would swing the long way through 180.
    const Quat from = yawOnly(350.0f);
    const Quat to = yawOnly(10.0f);
    ASSERT_LT(glm::dot(from, to), 0.0f);
    using Blend = Quat (*)(const Quat&, const Quat&, float);
    const std::pair<const char*, Blend> blends[] = {{"slerp", slerp}, {"nlerp", nlerp}};
    for (const auto& [name, blend] : blends) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(sameRotation(blend(from, to, 0.5f), kQuatIdentity));
        EXPECT_TRUE(sameRotation(blend(from, to, 0.0f), from));
        EXPECT_TRUE(sameRotation(blend(from, to, 1.0f), to));
        // t is clamped, so it never runs past either end.
        EXPECT_TRUE(sameRotation(blend(from, to, 3.0f), to));
        EXPECT_TRUE(sameRotation(blend(from, to, -1.0f), from));
    }
    // Only slerp moves at an even rate: a quarter of the way is a quarter of the angle.
    EXPECT_TRUE(sameRotation(slerp(from, to, 0.25f), yawOnly(355.0f)));
}

TEST(RotateTowards, StepsByTheLimitAndNeverOvershoots) {
    const Quat target = yawOnly(90.0f);
    EXPECT_TRUE(sameRotation(rotateTowards(kQuatIdentity, target, 30.0f), yawOnly(30.0f)));
    EXPECT_TRUE(sameRotation(rotateTowards(kQuatIdentity, target, 0.0f), kQuatIdentity));
    // A limit larger than what is left lands exactly on the target.
    EXPECT_TRUE(sameRotation(rotateTowards(kQuatIdentity, target, 500.0f), target));
    // The same target written as -q is the same rotation and is reached the same short way.
    EXPECT_TRUE(sameRotation(rotateTowards(kQuatIdentity, -target, 30.0f), yawOnly(30.0f)));

    Quat current = yawOnly(-100.0f);
    for (int step = 0; step < 20; ++step) current = rotateTowards(current, target, 25.0f);
    EXPECT_TRUE(sameRotation(current, target));
}

TEST(AngleBetweenRotations, MeasuresTheShortestTurn) {
    struct Row {
        Quat a;
        Quat b;
        float degrees;
    };
    const Row rows[] = {
        {kQuatIdentity, yawOnly(90.0f), 90.0f},               // a quarter turn
        {yawOnly(350.0f), yawOnly(10.0f), 20.0f},             // across 0, the short way
        {yawOnly(40.0f), -yawOnly(40.0f), 0.0f},              // q and -q are one rotation
        {kQuatIdentity, quatFromEuler({180, 0, 0}), 180.0f},  // the largest there is
        {quatFromEuler({0, 0, 30}), quatFromEuler({0, 0, 30}) * quatAngleAxis(50.0f, {1, 2, 3}),
         50.0f},  // about an odd axis
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.degrees);
        EXPECT_NEAR(angleBetween(row.a, row.b), row.degrees, 0.05f);
        EXPECT_NEAR(angleBetween(row.b, row.a), row.degrees, 0.05f);
    }
}

}  // namespace
}  // namespace velmoro::engine
