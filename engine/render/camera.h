// Camera: a perspective view of the world, the conversions between world points and viewport
// points, and which camera is the main one.
//
// The camera looks along its transform's forward (+z) with its up (+y); its scale is ignored.
// Viewport points run from (0, 0) at the bottom left to (1, 1) at the top right of the picture,
// their z being the distance in metres in front of the camera (along its forward).
#pragma once

#include <glm/mat4x4.hpp>

#include "engine/core/world.h"
#include "engine/math/color.h"

namespace velmoro::engine {

class Camera : public Component {
  public:
    // The picture's width over height when no render system gives one.
    static constexpr float kDefaultAspect = 16.0f / 9.0f;

    float fieldOfView = 60.0f;     // vertical, degrees (used within 0.01 .. 179)
    float nearClipPlane = 0.3f;    // m
    float farClipPlane = 1000.0f;  // m
    // Cameras draw in rising depth, each over the picture of the ones before.
    float depth = 0.0f;
    // The sky behind everything: straight up, at the horizon, and below it.
    Color skyTop{0.23f, 0.45f, 0.78f, 1.0f};
    Color skyHorizon{0.74f, 0.84f, 0.93f, 1.0f};
    Color skyGround{0.36f, 0.37f, 0.38f, 1.0f};

    // The camera the game sees through: the first enabled camera (on an object active in the
    // tree) tagged "MainCamera", else the enabled camera of the highest depth (the first created
    // of equals); null when there is none.
    static Camera* main(const World& world);

    // Width over height of the picture: the world's RenderSystem viewport, else kDefaultAspect.
    float aspect() const;
    // World to camera space: x right, y up, z forward, metres.
    glm::mat4 viewMatrix() const;
    // Camera space to OpenGL clip space (depth -1 at the near plane, +1 at the far plane).
    glm::mat4 projectionMatrix() const;

    // tan(field of view / 2): half the picture's height at one metre, in metres.
    float halfHeightAtOneMetre() const;

    Vec3 worldToViewportPoint(const Vec3& worldPoint) const;
    // The world point at viewport (x, y) and distance z.
    Vec3 viewportToWorldPoint(const Vec3& viewportPoint) const;

    static void describe(ClassBuilder<Camera>& c) {
        c.field("fieldOfView", &Camera::fieldOfView)
            .field("nearClipPlane", &Camera::nearClipPlane)
            .field("farClipPlane", &Camera::farClipPlane)
            .field("depth", &Camera::depth)
            .field("skyTop", &Camera::skyTop)
            .field("skyHorizon", &Camera::skyHorizon)
            .field("skyGround", &Camera::skyGround);
    }

  private:
    // The field of view brought into its usable range, in radians.
    float usableFieldOfView() const;
};

}  // namespace velmoro::engine
