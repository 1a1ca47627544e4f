// Conversions between the engine's GLM vectors and rotations and Bullet's (inside the physics
// layer only). Both use the same axes and the same quaternion algebra, so a conversion only
// copies components.
#pragma once

#include <btBulletDynamicsCommon.h>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace velmoro::engine {

inline btVector3 toBullet(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion toBullet(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline btTransform toBullet(const Vec3& position, const Quat& rotation) {
    return btTransform(toBullet(rotation), toBullet(position));
}

inline Vec3 toEngine(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quat toEngine(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

}  // namespace velmoro::engine
