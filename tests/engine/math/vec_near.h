// Vector comparison with a tolerance and vector printing, shared by the math tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/math/vector.h"

namespace velmoro::engine {

// "(x, y, z)", for failure messages and traces.
inline std::string describe(const Vec3& v) {
    return (testing::Message() << "(" << v.x << ", " << v.y << ", " << v.z << ")").GetString();
}

// Use as EXPECT_TRUE(vecNear(a, b)); the failure message shows both vectors.
inline testing::AssertionResult vecNear(const Vec3& actual, const Vec3& expected,
                                        float tolerance = 1e-5f) {
    const bool isNear = std::fabs(actual.x - expected.x) <= tolerance &&
                        std::fabs(actual.y - expected.y) <= tolerance &&
                        std::fabs(actual.z - expected.z) <= tolerance;
    if (isNear) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << describe(actual) << " is not within " << tolerance << " of " << describe(expected);
}

}  // namespace velmoro::engine
