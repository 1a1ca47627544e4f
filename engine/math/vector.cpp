// Vector helpers.
#include "engine/math/vector.h"

#include <algorithm>
#include <cmath>

#include "engine/math/scalar.h"

namespace velmoro::engine {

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
    return v - planeNormal * glm::dot(v, planeNormal);
}

float angleBetween(const Vec3& from, const Vec3& to) {
    const float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denominator < 1e-15f) return 0.0f;
    const float cosine = std::clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * kRadToDeg;
}

}  // namespace velmoro::engine
