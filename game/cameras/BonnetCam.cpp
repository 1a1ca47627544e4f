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
constexpr float kMostUp = -3.0f;       // degrees: the lens never looks further up than this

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
    // The car's body seen from the lens, in the rig's frame (level with the car): the corners
    // of its meshes' bounds, never lower than the body itself. Per point its height over the
    // lens and its distance ahead.
    const engine::Transform& rig = transform();
    engine::Transform& eye = lens->transform();
    const engine::Vec3 eyePosition = rig.inverseTransformPoint(eye.position());
    std::vector<engine::Vec2> body;
    for (const engine::MeshFilter* filter :
         car->object().getComponentsInChildren<engine::MeshFilter>()) {
        if (!filter->mesh) continue;
        const engine::Vec3 lo = filter->mesh->boundsMin;
        const engine::Vec3 hi = filter->mesh->boundsMax;
        for (int corner = 0; corner < 8; ++corner) {
            const engine::Vec3 local{(corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y,
                                     (corner & 4) ? hi.z : lo.z};
            const engine::Vec3 r =
                rig.inverseTransformPoint(filter->transform().transformPoint(local)) - eyePosition;
            if (r.z < kNearestBody) continue;  // beside or behind the lens
            body.push_back({std::hypot(r.x, r.z), r.y});
        }
    }
    if (body.empty()) return;
    float highest = -90.0f;  // degrees above the level line through the lens
    for (const engine::Vec2& p : body) highest = std::max(highest, glm::degrees(std::atan2(p.y, p.x)));

    // The line kBonnetShare up from the bottom lies this far below the middle of the picture.
    const float halfHeight = std::tan(glm::radians(lens->fieldOfView * 0.5f));
    const float shareLine = glm::degrees(std::atan((1.0f - 2.0f * kBonnetShare) * halfHeight));
    // First tilt up (at most to kMostUp), then, for a long or tall bonnet, lift the lens until
    // the body stays under that line.
    const engine::Vec3 authored = eye.localEulerAngles();
    const float authoredPitch = std::remainder(authored.x, 360.0f);  // -180..180, + looks down
    const float pitch = std::max(kMostUp, std::min(-highest - shareLine, authoredPitch));
    eye.setLocalEulerAngles({pitch, authored.y, authored.z});
    const float slope = std::tan(glm::radians(-(pitch + shareLine)));
    float lift = 0.0f;
    for (const engine::Vec2& p : body) lift = std::max(lift, p.y - p.x * slope);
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
