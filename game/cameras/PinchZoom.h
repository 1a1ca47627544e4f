// PinchZoom: measures this frame's two-finger pinch into `touchWhell` while the garage orbit
// beside it lets drags turn the camera; positive while the fingers close. Also the pinch
// measure that the other zoom components share.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/input/input_system.h"

namespace velmoro {

// The spread of the first two touches, in pixels: now, and a frame ago (each finger's position
// less its movement this frame). Needs two touches.
struct PinchSpread {
    float previous = 0.0f;
    float current = 0.0f;
};
PinchSpread pinchSpread(const engine::InputSystem& input);

class PinchZoom final : public engine::Component {
  public:
    // Previous spread less current spread of the last two-finger frame (pixels); 0 while
    // orbiting is off. One finger or three keep the last value.
    float touchWhell = 0.0f;

    static void describe(engine::ClassBuilder<PinchZoom>& c);

  protected:
    void update() override;
};

}  // namespace velmoro
