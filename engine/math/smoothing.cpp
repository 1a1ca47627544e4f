// The critically damped approach.
#include "engine/math/smoothing.h"

#include <algorithm>

namespace velmoro::engine {
namespace {

// The cubic fit of exp(-x) that the approach uses for its decay.
float decay(float x) {
    return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}

}  // namespace

float damped_approach(float current, float target, float& velocity, float smoothTime, float dt,
                      float maxSpeed) {
    const float t = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / t;
    const float k = decay(omega * dt);
    const float maxChange = maxSpeed * t;
    const float change = std::clamp(current - target, -maxChange, maxChange);
    // With the change limited, the step is taken toward the nearer point the limit allows, so
    // the value moves from where it is instead of jumping to within the limit of the target.
    const float stepTarget = change == current - target ? target : current - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * k;
    float result = stepTarget + (change + temp) * k;
    if ((target - current > 0.0f) == (result > target)) {
        result = target;
        velocity = 0.0f;
    }
    return result;
}

Vec3 damped_approach(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                     float dt, float maxSpeed) {
    const float t = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / t;
    const float k = decay(omega * dt);
    const float maxChange = maxSpeed * t;
    Vec3 change = current - target;
    Vec3 stepTarget = target;
    const float length = glm::length(change);
    if (length > maxChange) {
        change = change / length * maxChange;
        stepTarget = current - change;
    }
    const Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * k;
    Vec3 result = stepTarget + (change + temp) * k;
    if (glm::dot(target - current, result - target) > 0.0f) {
        result = target;
        velocity = kVec3Zero;
    }
    return result;
}

}  // namespace velmoro::engine
