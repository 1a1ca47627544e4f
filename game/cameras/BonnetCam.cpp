// Riding on the bonnet and parking off the car at the end of the level.
#include "game/cameras/BonnetCam.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/world.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/render/camera.h"
#include "game/level/GameManager.h"

namespace velmoro {
namespace {

constexpr engine::Vec3 kParkedPosition{1.0f, 5.0f, 1.0f};
constexpr float kNearestBody = 0.05f;  // m ahead of the lens: nearer parts are not in view
// Degrees the lens may pitch down (+) or up (-) to frame the bonnet.
constexpr float kMostUp = -3.0f;
constexpr float kMostDown = 10.0f;

// The part of a polygon on the side of a plane where dot(normal, p) >= 0.
std::vector<engine::Vec3> clipped(const std::vector<engine::Vec3>& polygon,
                                  const engine::Vec3& normal, float offset) {
    std::vector<engine::Vec3> out;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const engine::Vec3& a = polygon[i];
        const engine::Vec3& b = polygon[(i + 1) % polygon.size()];
        const float da = glm::dot(normal, a) - offset;
        const float db = glm::dot(normal, b) - offset;
        if (da >= 0.0f) out.push_back(a);
        if ((da < 0.0f) != (db < 0.0f)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out;
}

// The car's body as the lens sees it, in the rig's frame (level with the car) from the lens:
// the corners of what of each triangle of its meshes lies ahead of the lens, at least
// kNearestBody away, and within `sideways` (the tangent of half the view's width) of its middle.
std::vector<engine::Vec3> bodyAhead(engine::Transform& car, const engine::Transform& rig,
                                    const engine::Vec3& eye, float sideways) {
    const glm::mat4 toRig = glm::inverse(rig.localToWorldMatrix());
    const struct {
        engine::Vec3 normal;
        float offset;
    } kept[] = {{{0.0f, 0.0f, 1.0f}, kNearestBody},
                {{-1.0f, 0.0f, sideways}, 0.0f},
                {{1.0f, 0.0f, sideways}, 0.0f}};
    std::vector<engine::Vec3> out;
    for (const engine::MeshFilter* filter :
         car.object().getComponentsInChildren<engine::MeshFilter>()) {
        if (!filter->mesh) continue;
        const glm::mat4 toEye = toRig * filter->transform().localToWorldMatrix();
        const auto& positions = filter->mesh->positions;
        const auto& indices = filter->mesh->indices;
        std::vector<engine::Vec3> seen(positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i) {
            seen[i] = engine::Vec3(toEye * glm::vec4(positions[i], 1.0f)) - eye;
        }
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            std::vector<engine::Vec3> part = {seen[indices[t]], seen[indices[t + 1]],
                                              seen[indices[t + 2]]};
            for (const auto& plane : kept) part = clipped(part, plane.normal, plane.offset);
            out.insert(out.end(), part.begin(), part.end());
        }
    }
    return out;
}

// How high the body reaches in the picture of a lens pitched down by `pitch` degrees: the
// tangent of the angle above the middle of the picture of its highest point.
float topOf(const std::vector<engine::Vec3>& body, float pitch) {
    const float c = std::cos(glm::radians(pitch));
    const float s = std::sin(glm::radians(pitch));
    float top = -1e9f;
    for (const engine::Vec3& r : body) {
        const float depth = r.z * c - r.y * s;
        if (depth > kNearestBody) top = std::max(top, (r.y * c + r.z * s) / depth);
    }
    return top;
}

}  // namespace

void BonnetCam::start() {
    engine::SceneObject* found = world().find("CAR_BONNET");
    bonnet = found != nullptr ? &found->transform() : nullptr;
    target = bonnet;
    if (!bonnet) return;
    transform().setParent(bonnet.get(), false);
    transform().setLocalPosition(engine::kVec3Zero);
    transform().setLocalRotation(engine::kQuatIdentity);
    aimLens();
}

void BonnetCam::aimLens() {
    engine::Camera* lens = object().getComponentInChildren<engine::Camera>();
    if (lens == nullptr) return;
    engine::Transform* car = bonnet.get();
    while (car->parent() != nullptr) car = car->parent();
    const engine::Transform& rig = transform();
    engine::Transform& eye = lens->transform();
    // The view is taken at least as wide as a wide screen's, so a wider window shows no more.
    const float halfHeight = std::tan(glm::radians(lens->fieldOfView * 0.5f));
    const float sideways = halfHeight * std::max(lens->aspect(), engine::Camera::kDefaultAspect);
    const std::vector<engine::Vec3> body =
        bodyAhead(*car, rig, rig.inverseTransformPoint(eye.position()), sideways);
    if (body.empty()) return;
    // The line kBonnetAim up from the bottom of the picture, as a slope below its middle.
    const float aimLine = -(1.0f - 2.0f * kBonnetAim) * halfHeight;
    // Pitch the lens so the body's top sits on that line (a higher body shows higher when the
    // lens looks further down); past the steepest pitches take the nearest.
    float up = kMostUp;
    float down = kMostDown;
    if (topOf(body, up) > aimLine) {
        down = up;
    } else if (topOf(body, down) <= aimLine) {
        up = down;
    }
    for (int i = 0; i < 30; ++i) {
        const float middle = (up + down) / 2.0f;
        (topOf(body, middle) > aimLine ? down : up) = middle;
    }
    const float pitch = up;
    const engine::Vec3 authored = eye.localEulerAngles();
    eye.setLocalEulerAngles({pitch, authored.y, authored.z});
    // A body still too high even with the lens looking up as far as it may (a long or tall
    // bonnet): lift the lens until the body's top comes down to the line.
    const float c = std::cos(glm::radians(pitch));
    const float s = std::sin(glm::radians(pitch));
    float lift = 0.0f;
    for (const engine::Vec3& r : body) {
        const float high = r.y * c + r.z * s;
        const float depth = r.z * c - r.y * s;
        if (depth > kNearestBody) lift = std::max(lift, (high - aimLine * depth) / (c + aimLine * s));
    }
    // The rig rises, not the lens: a CameraShake on the lens holds the lens's own place.
    if (lift > 0.0f) transform().setLocalPosition({0.0f, lift, 0.0f});
}

void BonnetCam::update() {
    if (!bonnet || bonnet->parent() == nullptr) return;
    const GameManager* manager = GameManager::_instance.get();
    if (manager == nullptr || !manager->isCompleted) return;
    bonnet->detach();
    bonnet->setPosition(kParkedPosition);
}

}  // namespace velmoro
