// The drift controller's steering, ease back and forward flight, and the screen boundary.
#include "game/cameras/Controller.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"

namespace velmoro {
namespace {

constexpr float kMaxTurnDegrees = 45.0f;
// The ease back takes speed / kEaseBackDivisor of the way per second of frame time.
constexpr float kEaseBackDivisor = 3.5f;
constexpr float kMarginX = 0.04f;  // share of the picture's width kept free at each side
constexpr float kMarginY = 0.07f;  // share of its height at the top and the bottom

}  // namespace

void Controller::describe(engine::ClassBuilder<Controller>& c) {
    c.field("speed", &Controller::speed);
    c.field("rb", &Controller::rb);
}

void Controller::update() {
    const engine::InputSystem* input = world().subsystem<engine::InputSystem>();
    const float dt = world().time().deltaTime();
    engine::Transform& self = transform();

    float h = 0.0f;
    if (input != nullptr) {
        h = input->getAxis("Horizontal");
        if (input->touchCount() > 0 && input->getTouch(0).phase == engine::TouchPhase::Moved) {
            h = input->getTouch(0).deltaPosition.x;
        }
    }
    if (input != nullptr && input->getMouseButton(0)) {
        y = std::clamp(y + h * speed, -kMaxTurnDegrees, kMaxTurnDegrees);
        self.setLocalRotation(engine::quatFromEuler({0.0f, y, 0.0f}));
    } else {
        self.setRotation(
            engine::slerp(self.rotation(), engine::kQuatIdentity, dt * speed / kEaseBackDivisor));
        y = 0.0f;
    }
    self.setPosition(self.position() + self.forward() * dt * speed);
}

void Controller::checkBoundary(const engine::Vec3& newPos) {
    const engine::Camera* camera = engine::Camera::main(world());
    engine::Rigidbody* body = rb.get();
    if (camera == nullptr || body == nullptr) return;
    const engine::Vec3 seen = camera->worldToViewportPoint(newPos);
    const engine::Vec3 inside(std::clamp(seen.x, kMarginX, 1.0f - kMarginX),
                              std::clamp(seen.y, kMarginY, 1.0f - kMarginY), seen.z);
    body->movePosition(camera->viewportToWorldPoint(inside));
}

}  // namespace velmoro
