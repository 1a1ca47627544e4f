// The critically damped approach the cars and cameras smooth with.
#pragma once

#include <limits>

#include "engine/math/vector.h"

namespace velmoro::engine {

inline constexpr float kUnbounded = std::numeric_limits<float>::infinity();

// One step of a critically damped approach of `current` toward `target`. `velocity` carries the
// state from call to call. smoothTime (s) is roughly the time to reach the target; dt (s) is the
// scaled length of the frame or physics step that calls it. A result that passes the target is
// the target, with the velocity reset to 0.
float damped_approach(float current, float target, float& velocity, float smoothTime, float dt,
                      float maxSpeed = kUnbounded);

// The same on a whole 3-vector; maxSpeed limits the length of the change.
Vec3 damped_approach(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                     float dt, float maxSpeed = kUnbounded);

}  // namespace velmoro::engine
