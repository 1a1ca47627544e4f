// Rotations: quaternions with Euler angles in degrees applied z, then x, then y.
#pragma once

#include <glm/gtc/quaternion.hpp>

#include "engine/math/vector.h"

namespace velmoro::engine {

using Quat = glm::quat;

inline const Quat kQuatIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// Rotation from Euler angles in degrees: roll about z first, then pitch about x, then yaw
// about y (all about the fixed world axes). +90 about y turns +z into +x.
Quat quatFromEuler(const Vec3& eulerDegrees);
// Euler angles in degrees of a rotation, each in 0..360, such that quatFromEuler gives it back.
Vec3 eulerFromQuat(const Quat& q);

// Rotation of angleDegrees about axis (normalised here; a zero axis gives identity).
Quat quatAngleAxis(float angleDegrees, const Vec3& axis);

// Rotation whose forward (+z) is `forward` and whose up is as close to `up` as it can be.
// A zero forward gives identity; forward parallel to up picks a stable perpendicular up.
Quat lookRotation(const Vec3& forward, const Vec3& up = kVec3Up);

// Rotation that turns `from` onto `to` along the shortest arc.
Quat fromToRotation(const Vec3& from, const Vec3& to);

// Spherical interpolation, t clamped to 0..1, along the shortest arc.
Quat slerp(const Quat& a, const Quat& b, float t);
// Normalised linear interpolation, t clamped to 0..1, along the shortest arc.
Quat nlerp(const Quat& a, const Quat& b, float t);

// Rotates current toward target by at most maxDegrees.
Quat rotateTowards(const Quat& current, const Quat& target, float maxDegrees);

// Angle in degrees between two rotations (0..180).
float angleBetween(const Quat& a, const Quat& b);

}  // namespace velmoro::engine
