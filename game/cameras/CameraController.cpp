// The touch orbit camera: dragging, pinching in steps, and the placement about the target.
#include "game/cameras/CameraController.h"

#include <algorithm>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/math/quaternion.h"
#include "engine/ui/event_system.h"

namespace velmoro {
namespace {

// Per frame, with no time factor: a faster drag turns farther.
constexpr float kAxisGain = 0.02f;
constexpr float kZoomStep = 0.5f;  // metres per pinching frame, whatever the pinch's size

bool isMoving(const engine::Touch& touch) {
    return touch.phase == engine::TouchPhase::Moved;
}

}  // namespace

void CameraController::describe(engine::ClassBuilder<CameraController>& c) {
    c.field("DistanceMin", &CameraController::DistanceMin);
    c.field("DistanceMax", &CameraController::DistanceMax);
    c.field("xSpeed", &CameraController::xSpeed);
    c.field("ySpeed", &CameraController::ySpeed);
    c.field("yMinLimit", &CameraController::yMinLimit);
    c.field("yMaxLimit", &CameraController::yMaxLimit);
    c.field("target", &CameraController::target);
}

bool CameraController::isEnlarge(engine::Vec2 oP1, engine::Vec2 oP2, engine::Vec2 nP1,
                                 engine::Vec2 nP2) {
    return glm::distance(nP1, nP2) > glm::distance(oP1, oP2);
}

float CameraController::ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return std::clamp(angle, min, max);
}

void CameraController::start() {
    const engine::Vec3 angles = transform().eulerAngles();
    x = angles.y;
    y = angles.x;
}

void CameraController::update() {
    const engine::InputSystem* input = world().subsystem<engine::InputSystem>();
    if (input == nullptr) return;
    const engine::EventSystem* events = world().subsystem<engine::EventSystem>();

    std::vector<const engine::Touch*> usable;
    for (const engine::Touch& touch : input->touches()) {
        if (events == nullptr || !events->isPointerOverWidget(touch.fingerId)) {
            usable.push_back(&touch);
        }
    }

    if (usable.size() == 1 && isMoving(*usable[0])) {
        // The finger's own movement on the pointer axes' scale. "Mouse X" and "Mouse Y" follow
        // the first finger down, which may be one holding a pedal while another drags.
        const engine::Vec2 axes =
            usable[0]->deltaPosition * engine::InputSystem::kMouseAxisPerPixel;
        x += axes.x * xSpeed * kAxisGain;
        y -= axes.y * ySpeed * kAxisGain;
    }
    if (usable.size() >= 2 && (isMoving(*usable[0]) || isMoving(*usable[1]))) {
        const engine::Vec2 p1 = usable[0]->position;
        const engine::Vec2 p2 = usable[1]->position;
        if (isEnlarge(oldPosition1, oldPosition2, p1, p2)) {
            if (distance > DistanceMin) distance -= kZoomStep;
        } else if (distance < DistanceMax) {
            distance += kZoomStep;
        }
        oldPosition1 = p1;
        oldPosition2 = p2;
    }
}

void CameraController::lateUpdate() {
    const engine::Transform* orbited = target.get();
    if (orbited == nullptr) return;
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    const engine::Quat rotation = engine::quatFromEuler({y, x, 0.0f});
    const engine::Vec3 position =
        orbited->position() + rotation * engine::Vec3(0.0f, 0.0f, -distance);
    transform().setRotation(rotation);
    transform().setPosition(position);
}

}  // namespace velmoro
