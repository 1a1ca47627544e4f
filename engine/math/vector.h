// Vectors of the game world: GLM types under short names, plus the helpers the game uses.
#pragma once

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace velmoro::engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;

// Left-handed world: x right, y up, z forward.
inline constexpr Vec3 kVec3Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 kVec3One{1.0f, 1.0f, 1.0f};
inline constexpr Vec3 kVec3Up{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kVec3Down{0.0f, -1.0f, 0.0f};
inline constexpr Vec3 kVec3Right{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kVec3Left{-1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kVec3Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kVec3Back{0.0f, 0.0f, -1.0f};

// Unit vector in the direction of v, or zero for a (near) zero vector.
Vec3 normalizedOrZero(const Vec3& v);

// Moves current toward target by at most maxDelta, never past it.
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);

// The part of v that lies in the plane with the given unit normal.
Vec3 projectOnPlane(const Vec3& v, const Vec3& planeNormal);

// Unsigned angle between two vectors in degrees (0 for a zero vector).
float angleBetween(const Vec3& from, const Vec3& to);

// Spherical interpolation of directions, t clamped to 0..1: the direction turns from `from`
// toward `to` by that share of the angle between them, and the length goes linearly from one
// length to the other. Opposite vectors turn about some axis perpendicular to `from`; with a
// zero vector at either end it is the linear interpolation.
Vec3 slerp(const Vec3& from, const Vec3& to, float t);

}  // namespace velmoro::engine
