// Painting the simulated phone's overlays: banners as marked test strips, the share sheet and
// the full-screen test ad, over whatever the frame holds.
#pragma once

#include "platform/device_simulator.h"

namespace velmoro::engine {
class Painter2D;
}

namespace velmoro::platform {

// One painter frame (beginFrame .. endFrame) with the banners, then the share sheet, then the
// full-screen ad on top.
void paintScreen(engine::Painter2D& painter, const ScreenLayout& screen);

}  // namespace velmoro::platform
