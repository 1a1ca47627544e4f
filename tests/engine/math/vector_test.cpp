// Vector helpers: stepping, angles, spherical interpolation and the zero vector.
#include "engine/math/vector.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vec_near.h"

namespace velmoro::engine {
namespace {

TEST(MoveTowardsVec3, StepsAlongTheLineAndStopsAtTheTarget) {
    EXPECT_TRUE(vecNear(moveTowards(kVec3Zero, {3, 4, 0}, 2.5f), {1.5f, 2, 0}));
    EXPECT_TRUE(vecNear(moveTowards(kVec3Zero, {3, 4, 0}, 9.0f), {3, 4, 0}));
    EXPECT_EQ(moveTowards(kVec3One, kVec3One, 1.0f), kVec3One);
}

TEST(AngleBetweenVectors, IsUnsignedInDegrees) {
    EXPECT_NEAR(angleBetween(kVec3Right, kVec3Forward), 90.0f, 1e-4f);
    EXPECT_NEAR(angleBetween(kVec3Forward, kVec3Right), 90.0f, 1e-4f);
    EXPECT_NEAR(angleBetween({2, 0, 0}, {-5, 0, 0}), 180.0f, 1e-4f);
    EXPECT_NEAR(angleBetween({1, 1, 0}, {3, 0, 0}), 45.0f, 1e-3f);
    // A zero vector has no direction; 0 rather than NaN.
    EXPECT_EQ(angleBetween(kVec3Zero, kVec3Up), 0.0f);
}

TEST(SlerpVec3, TurnsTheDirectionByTheShareOfTheAngleAndBlendsTheLengths) {
    const float h = std::sqrt(0.5f);
    struct Row {
        Vec3 from, to;
        float t;
        Vec3 expected;
    };
    const Row rows[] = {
        {kVec3Forward, kVec3Right, 0.5f, {h, 0, h}},  // halfway round, still unit length
        {kVec3Forward, kVec3Right, 1.0f / 3.0f, {0.5f, 0, std::sqrt(0.75f)}},  // 30 of 90 degrees
        {kVec3Forward * 2.0f, kVec3Right * 4.0f, 0.5f, Vec3(h, 0, h) * 3.0f},  // lengths blend
        {kVec3Forward, kVec3Right, 2.0f, kVec3Right},                          // t clamped above
        {kVec3Forward, kVec3Right, -1.0f, kVec3Forward},                       // and below
        {kVec3Up, kVec3Up * 3.0f, 0.5f, kVec3Up * 2.0f},      // one direction: only the length
        {kVec3Zero, kVec3Right * 2.0f, 0.25f, {0.5f, 0, 0}},  // a zero end: linear
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(vecNear(slerp(row.from, row.to, row.t), row.expected, 1e-5f)) << row.t;
    }
    // Opposite directions still turn through 90 degrees at the half, about some perpendicular.
    const Vec3 half = slerp(kVec3Up, kVec3Down, 0.5f);
    EXPECT_NEAR(glm::length(half), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(half, kVec3Up), 0.0f, 1e-5f);
}

TEST(NormalizedOrZero, KeepsTheZeroVector) {
    EXPECT_TRUE(vecNear(normalizedOrZero({0, -3, 4}), {0, -0.6f, 0.8f}));
    EXPECT_EQ(normalizedOrZero(kVec3Zero), kVec3Zero);
    EXPECT_EQ(normalizedOrZero({1e-7f, 0, 0}), kVec3Zero);
}

}  // namespace
}  // namespace velmoro::engine
