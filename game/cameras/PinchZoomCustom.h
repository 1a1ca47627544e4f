// PinchZoomCustom: measures this frame's two-finger pinch into `touchWhell` while the garage
// orbit beside it lets drags turn the camera; positive while the fingers spread.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace velmoro {

class PinchZoomCustom final : public engine::Component {
  public:
    // Current spread less previous spread of this frame (pixels); 0 unless exactly two fingers
    // are down while orbiting is on.
    float touchWhell = 0.0f;

    static void describe(engine::ClassBuilder<PinchZoomCustom>& c);

  protected:
    void update() override;
};

}  // namespace velmoro
