// Vector helpers.
#include "engine/math/vector.h"

#include <algorithm>
#include <cmath>

#include "engine/math/scalar.h"

namespace velmoro::engine {

// Vector helpers for directions, steps and angles; lengths too small to divide by take a fallback
// path.
Vec3 normalizedOrZero(const Vec3& v) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : kVec3Zero;
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    const Vec3 delta = target - current;
    const float distance = glm::length(delta);
    if (distance <= maxDelta || distance < 1e-9f) return target;
    return current + delta / distance * maxDelta;
}

Vec3 projectOnPlane(const Vec3& v, const Vec3& planeNormal) {
    // The normal must have unit length: (3, 4, 0) against (0, 1, 0) leaves (3, 0, 0).
    return v - planeNormal * glm::dot(v, planeNormal);
}

float angleBetween(const Vec3& from, const Vec3& to) {
    const float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the ratio just past 1, where acos gives NaN.
    const float cosine = std::clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * kRadToDeg;
}

Vec3 slerp(const Vec3& from, const Vec3& to, float t) {
    const float s = clamp01(t);
    const float fromLength = glm::length(from);
    const float toLength = glm::length(to);
    if (fromLength < 1e-6f || toLength < 1e-6f) return glm::mix(from, to, s);
    const Vec3 a = from / fromLength;
    const Vec3 b = to / toLength;
    const float cosine = std::clamp(glm::dot(a, b), -1.0f, 1.0f);
    // The unit direction at 90 degrees from a in the plane the turn happens in.
    Vec3 across = b - a * cosine;
    if (glm::length(across) < 1e-6f) {
        if (cosine > 0.0f) return glm::mix(from, to, s);  // one direction: only the length moves
        // Opposite vectors define no plane, so any perpendicular serves. The axis switches when a
        // lies near x, where the cross product would almost vanish.
        across = glm::cross(a, std::fabs(a.x) < 0.9f ? kVec3Right : kVec3Up);
    }
    across = glm::normalize(across);
    const float angle = std::acos(cosine) * s;
    // Direction and length are blended separately: halfway from (2, 0, 0) to (0, 4, 0) is 45
    // degrees round with length 3.
    return (a * std::cos(angle) + across * std::sin(angle)) * lerp(fromLength, toLength, s);
}

}  // namespace velmoro::engine
