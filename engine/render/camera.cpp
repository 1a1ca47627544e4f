// Camera matrices, viewport conversions and the choice of the main camera.
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/math/scalar.h"
#include "engine/render/render_system.h"

namespace velmoro::engine {
namespace {

constexpr float kSmallestDistance = 1e-6f;  // m; keeps the divide by depth finite

}  // namespace

Camera* Camera::main(const World& world) {
    Camera* deepest = nullptr;
    for (Camera* camera : world.findComponents<Camera>()) {
        if (!camera->enabled()) continue;
        if (camera->object().compareTag("MainCamera")) return camera;
        // The strict comparison keeps the earlier camera on equal depths, and the loop runs on
        // because a tagged camera found later still wins.
        if (deepest == nullptr || camera->depth > deepest->depth) deepest = camera;
    }
    return deepest;
}

float Camera::aspect() const {
    if (const RenderSystem* render = world().subsystem<RenderSystem>()) {
        const Vec2 size = render->viewportSize();
        // A zero width or height would make the aspect zero or infinite, and worldToViewportPoint
        // divides by it.
        if (size.x > 0.0f && size.y > 0.0f) return size.x / size.y;
    }
    return kDefaultAspect;
}

float Camera::usableFieldOfView() const {
    // At 0 degrees the picture would have no height to divide by, and at 180 the tangent of the
    // half angle has no finite value.
    return std::clamp(fieldOfView, 0.01f, 179.0f) * kDegToRad;
}

float Camera::halfHeightAtOneMetre() const {
    return std::tan(usableFieldOfView() * 0.5f);
}

glm::mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    const glm::mat4 rotation = glm::mat4_cast(glm::conjugate(t.rotation()));
    // glm::translate multiplies on the right, so a point is first moved by -position and then
    // turned by the inverse rotation.
    return glm::translate(rotation, -t.position());
}

glm::mat4 Camera::projectionMatrix() const {
    const float near = std::max(nearClipPlane, 1e-4f);
    // Keeps the depth range from being empty or reversed: near 0.3 with far 0.1 gives far 0.3003.
    const float far = std::max(farClipPlane, near * 1.001f);
    return glm::perspectiveLH_NO(usableFieldOfView(), aspect(), near, far);
}

Vec3 Camera::worldToViewportPoint(const Vec3& worldPoint) const {
    const Vec3 local =
        glm::conjugate(transform().rotation()) * (worldPoint - transform().position());
    // Points behind the camera come out mirrored, with a negative z.
    const float depthOf = std::fabs(local.z) < kSmallestDistance ? kSmallestDistance : local.z;
    // With a 60 degree view and depth 10 this is about 5.77, so local.y = 5.77 lands at viewport y
    // = 1.
    const float halfHeight = halfHeightAtOneMetre() * depthOf;
    const float halfWidth = halfHeight * aspect();
    return {0.5f + 0.5f * local.x / halfWidth, 0.5f + 0.5f * local.y / halfHeight, local.z};
}

Vec3 Camera::viewportToWorldPoint(const Vec3& viewportPoint) const {
    const float halfHeight = halfHeightAtOneMetre() * viewportPoint.z;
    const float halfWidth = halfHeight * aspect();
    // Maps 0..1 to -1..1, undoing worldToViewportPoint; at z = 0 every x and y gives the camera's
    // own position.
    const Vec3 local((viewportPoint.x * 2.0f - 1.0f) * halfWidth,
                     (viewportPoint.y * 2.0f - 1.0f) * halfHeight, viewportPoint.z);
    return transform().position() + transform().rotation() * local;
}

}  // namespace velmoro::engine
