// Scalar helpers: angle arithmetic in degrees, interpolation and stepping.
#include "engine/math/scalar.h"

#include <gtest/gtest.h>

namespace velmoro::engine {
namespace {

TEST(DeltaAngle, IsTheShortestSignedTurn) {
    struct Row {
        float current;
        float target;
        float delta;
    };
    const Row rows[] = {
        {10, 30, 20},    // plain difference
        {350, 10, 20},   // forward across 0
        {10, 350, -20},  // backward across 0
        {-10, 10, 20},   // negative input
        {0, 540, 180},   // more than a turn away: one and a half turns is half a turn
        {720, 0, 0},     // whole turns apart are no turn at all
        {0, 180, 180},   // exactly opposite counts as +180
        {180, 0, 180},   // and from the other side too, never -180 at the edge
        {0, 181, -179},  // just past opposite goes the other way
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.current << " -> " << row.target);
        EXPECT_NEAR(deltaAngle(row.current, row.target), row.delta, 1e-4f);
    }
}

TEST(LerpAngle, GoesTheShortWayAndClampsT) {
    // 350 -> 10 halfway is 0 (or 360): compare as angles, the result is not wrapped.
    EXPECT_NEAR(deltaAngle(lerpAngle(350.0f, 10.0f, 0.5f), 0.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(lerpAngle(10.0f, 350.0f, 0.25f), 5.0f, 1e-4f);
    EXPECT_NEAR(lerpAngle(0.0f, 90.0f, 2.0f), 90.0f, 1e-4f);
    EXPECT_NEAR(lerpAngle(0.0f, 90.0f, -1.0f), 0.0f, 1e-4f);
}

TEST(InverseLerp, MapsIntoZeroToOne) {
    EXPECT_FLOAT_EQ(inverseLerp(0.0f, 10.0f, 5.0f), 0.5f);
    EXPECT_FLOAT_EQ(inverseLerp(10.0f, 0.0f, 2.5f), 0.75f);  // a reversed range
    EXPECT_FLOAT_EQ(inverseLerp(0.0f, 10.0f, 20.0f), 1.0f);  // clamped above
    EXPECT_FLOAT_EQ(inverseLerp(0.0f, 10.0f, -5.0f), 0.0f);  // clamped below
    // An empty range has no inside; 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(inverseLerp(3.0f, 3.0f, 3.0f), 0.0f);
    EXPECT_FLOAT_EQ(inverseLerp(3.0f, 3.0f, 7.0f), 0.0f);
}

TEST(Repeat, WrapsIntoZeroToLength) {
    struct Row {
        float t;
        float length;
        float wrapped;
    };
    const Row rows[] = {
        {370, 360, 10},    // once round and a bit
        {-10, 360, 350},   // negative wraps from the top
        {360, 360, 0},     // the length itself is the start again
        {2.5f, 1, 0.5f},   // a non-angle length
        {-2.5f, 1, 0.5f},  // and negative with it
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.t << " over " << row.length);
        EXPECT_NEAR(repeat(row.t, row.length), row.wrapped, 1e-5f);
    }
}

TEST(WrapAngle360, BringsAnyAngleIntoZeroTo360) {
    struct Row {
        float in;
        float out;
    };
    const Row rows[] = {
        {-90, 270},           // negative
        {720, 0},             // whole turns
        {359.5f, 359.5f},     // already inside
        {-720.25f, 359.75f},  // several turns negative
        {-1e-6f, 0},          // a tiny negative would round to 360, which is outside
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        const float wrapped = wrapAngle360(row.in);
        EXPECT_NEAR(wrapped, row.out, 1e-4f);
        EXPECT_LT(wrapped, 360.0f);
    }
}

TEST(MoveTowards, StepsByAtMostTheLimitAndStopsAtTheTarget) {
    EXPECT_FLOAT_EQ(moveTowards(0.0f, 10.0f, 3.0f), 3.0f);   // up
    EXPECT_FLOAT_EQ(moveTowards(10.0f, 0.0f, 3.0f), 7.0f);   // down
    EXPECT_FLOAT_EQ(moveTowards(0.0f, 1.0f, 3.0f), 1.0f);    // a step past the target stops on it
    EXPECT_FLOAT_EQ(moveTowards(1.0f, -1.0f, 3.0f), -1.0f);  // the same going down
    EXPECT_FLOAT_EQ(moveTowards(5.0f, 5.0f, 1.0f), 5.0f);    // already there
}

}  // namespace
}  // namespace velmoro::engine
