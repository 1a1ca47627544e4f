// Vector helpers: stepping, angles and the zero vector.
#include "engine/math/vector.h"

#include <gtest/gtest.h>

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

TEST(NormalizedOrZero, KeepsTheZeroVector) {
    EXPECT_TRUE(vecNear(normalizedOrZero({0, -3, 4}), {0, -0.6f, 0.8f}));
    EXPECT_EQ(normalizedOrZero(kVec3Zero), kVec3Zero);
    EXPECT_EQ(normalizedOrZero({1e-7f, 0, 0}), kVec3Zero);
}

}  // namespace
}  // namespace velmoro::engine
