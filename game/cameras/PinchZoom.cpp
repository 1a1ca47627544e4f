// Measuring the pinch, and the closing-fingers meter beside the garage orbit.
#include "game/cameras/PinchZoom.h"

#include "engine/core/world.h"
#include "game/cameras/garageOrbit.h"

namespace velmoro {

PinchSpread pinchSpread(const engine::InputSystem& input) {
    const engine::Touch& a = input.getTouch(0);
    const engine::Touch& b = input.getTouch(1);
    return {glm::distance(a.position - a.deltaPosition, b.position - b.deltaPosition),
            glm::distance(a.position, b.position)};
}

void PinchZoom::describe(engine::ClassBuilder<PinchZoom>& c) {
    c.field("touchWhell", &PinchZoom::touchWhell);
}

void PinchZoom::update() {
    // Without an orbit camera beside it there is nothing that lets it measure.
    const auto* orbit = getComponent<garageOrbit>();
    if (orbit == nullptr || !orbit->orbitEn) {
        touchWhell = 0.0f;
        return;
    }
    const auto* input = world().subsystem<engine::InputSystem>();
    if (input != nullptr && input->touchCount() == 2) {
        const PinchSpread spread = pinchSpread(*input);
        touchWhell = spread.previous - spread.current;
    }
}

}  // namespace velmoro
