// Rotations.
#include "engine/math/quaternion.h"

#include <algorithm>
#include <cmath>

#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/math/scalar.h"

namespace velmoro::engine {

Quat quatFromEuler(const Vec3& eulerDegrees) {
    const Quat yaw = glm::angleAxis(eulerDegrees.y * kDegToRad, kVec3Up);
    const Quat pitch = glm::angleAxis(eulerDegrees.x * kDegToRad, kVec3Right);
    const Quat roll = glm::angleAxis(eulerDegrees.z * kDegToRad, kVec3Forward);
    return yaw * pitch * roll;
}

Vec3 eulerFromQuat(const Quat& q) {
    // The matrix is Ry * Rx * Rz, which is what GLM calls the YXZ order.
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(q)), yaw, pitch, roll);
    return {wrapAngle360(pitch * kRadToDeg), wrapAngle360(yaw * kRadToDeg),
            wrapAngle360(roll * kRadToDeg)};
}

Quat quatAngleAxis(float angleDegrees, const Vec3& axis) {
    const Vec3 unit = normalizedOrZero(axis);
    if (unit == kVec3Zero) return kQuatIdentity;
    return glm::angleAxis(angleDegrees * kDegToRad, unit);
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    const Vec3 f = normalizedOrZero(forward);
    if (f == kVec3Zero) return kQuatIdentity;
    Vec3 right = glm::cross(up, f);
    if (glm::length(right) < 1e-6f) {
        // Looking along the up hint. Straight up or down, take the up a nose pitched that far
        // would have (-z looking up, +z looking down), so that a camera passing the vertical
        // does not roll; along any other hint any perpendicular will do.
        const Vec3 alternative =
            std::fabs(f.y) > 0.5f ? Vec3(0.0f, 0.0f, f.y > 0.0f ? -1.0f : 1.0f) : kVec3Up;
        right = glm::cross(alternative, f);
    }
    right = glm::normalize(right);
    const Vec3 trueUp = glm::cross(f, right);
    const glm::mat3 basis(right, trueUp, f);
    return glm::normalize(glm::quat_cast(basis));
}

Quat fromToRotation(const Vec3& from, const Vec3& to) {
    const Vec3 a = normalizedOrZero(from);
    const Vec3 b = normalizedOrZero(to);
    if (a == kVec3Zero || b == kVec3Zero) return kQuatIdentity;
    return glm::rotation(a, b);
}

Quat slerp(const Quat& a, const Quat& b, float t) {
    Quat target = b;
    if (glm::dot(a, b) < 0.0f) target = -b;
    return glm::normalize(glm::slerp(a, target, clamp01(t)));
}

Quat nlerp(const Quat& a, const Quat& b, float t) {
    Quat target = b;
    if (glm::dot(a, b) < 0.0f) target = -b;
    const float s = clamp01(t);
    return glm::normalize(a * (1.0f - s) + target * s);
}

float angleBetween(const Quat& a, const Quat& b) {
    const float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return 2.0f * std::acos(d) * kRadToDeg;
}

Quat rotateTowards(const Quat& current, const Quat& target, float maxDegrees) {
    const float angle = angleBetween(current, target);
    if (angle <= maxDegrees || angle < 1e-6f) return target;
    return slerp(current, target, maxDegrees / angle);
}

}  // namespace velmoro::engine
