// Scalar helpers.
#include "engine/math/scalar.h"

#include <algorithm>
#include <cmath>

namespace velmoro::engine {

// Clamping, interpolation and degree arithmetic that build on one another: lerpAngle takes its
// signed turn from deltaAngle, which wraps with repeat.
float clamp(float value, float low, float high) {
    return std::max(low, std::min(high, value));
}

float clamp01(float value) {
    return clamp(value, 0.0f, 1.0f);
}

int clampInt(int value, int low, int high) {
    return std::max(low, std::min(high, value));
}

float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}

float lerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

float inverseLerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    return clamp01((value - a) / (b - a));
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float repeat(float t, float length) {
    // Rounding down keeps negative input in range: -30 over 360 gives 330. The length must not be
    // zero.
    return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float deltaAngle(float current, float target) {
    float delta = repeat(target - current, 360.0f);
    // From 10 to 350 the wrapped difference is 340, which becomes -20. Exactly half a turn stays
    // +180.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float lerpAngle(float a, float b, float t) {
    // The result is not wrapped: 350 toward 10 ends at 370.
    return a + deltaAngle(a, b) * clamp01(t);
}

float wrapAngle360(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input, so -30 needs the extra turn to become 330.
    if (wrapped < 0.0f) wrapped += 360.0f;
    // fmod of a tiny negative number can round up to exactly 360.
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace velmoro::engine
