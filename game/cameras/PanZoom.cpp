// Pinch and wheel zoom of the main camera's field of view.
#include "game/cameras/PanZoom.h"

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/math/scalar.h"
#include "engine/render/camera.h"
#include "game/cameras/PinchZoom.h"

namespace velmoro {
namespace {

constexpr float kZoomPerPixel = 0.01f;   // units of zoom per pixel of spread change
constexpr float kDegreesPerUnit = 2.0f;  // field of view per unit of zoom

}  // namespace

void PanZoom::describe(engine::ClassBuilder<PanZoom>& c) {
    c.field("zoomOutMin", &PanZoom::zoomOutMin);
    c.field("zoomOutMax", &PanZoom::zoomOutMax);
    c.method("zoom", &PanZoom::zoom);
}

void PanZoom::zoom(float increment) {
    engine::Camera* camera = engine::Camera::main(world());
    if (camera == nullptr) return;
    camera->fieldOfView =
        engine::clamp(camera->fieldOfView - kDegreesPerUnit * increment, zoomOutMin, zoomOutMax);
}

void PanZoom::update() {
    const auto* input = world().subsystem<engine::InputSystem>();
    if (input != nullptr && input->touchCount() == 2) {
        const PinchSpread spread = pinchSpread(*input);
        zoom((spread.current - spread.previous) * kZoomPerPixel);
    }
    zoom(input != nullptr ? input->getAxis("Mouse ScrollWheel") : 0.0f);
}

}  // namespace velmoro
