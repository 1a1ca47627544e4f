// The spreading-fingers meter beside the garage orbit.
#include "game/cameras/PinchZoomCustom.h"

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "game/cameras/PinchZoom.h"
#include "game/cameras/garageOrbit.h"

namespace velmoro {

// Publishes the pinch meter and refreshes it every frame with pinchSpread, which also serves
// PinchZoom.
void PinchZoomCustom::describe(engine::ClassBuilder<PinchZoomCustom>& c) {
    c.field("touchWhell", &PinchZoomCustom::touchWhell);
}

void PinchZoomCustom::update() {
    const auto* input = world().subsystem<engine::InputSystem>();
    const auto* orbit = getComponent<garageOrbit>();
    // The count has to be checked before pinchSpread, which reads touches 0 and 1.
    if (input == nullptr || input->touchCount() != 2 || orbit == nullptr || !orbit->orbitEn) {
        touchWhell = 0.0f;
        return;
    }
    const PinchSpread spread = pinchSpread(*input);
    // Fingers that go from 200 to 230 pixels apart give 30.
    touchWhell = spread.current - spread.previous;
}

}  // namespace velmoro
