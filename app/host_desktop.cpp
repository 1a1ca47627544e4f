// The desktop host: a display from the session, frames paced by sleeping.
#include "app/host.h"

#include <cstdlib>
#include <thread>

namespace velmoro {

bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

void addHostContent(engine::ContentLibrary& /*content*/) {}

HostBridge::HostBridge(engine::World& /*world*/, engine::InputSystem& /*input*/) {}
HostBridge::~HostBridge() = default;

void waitForNextFrame(int targetFrameRate, std::chrono::steady_clock::time_point frameStart) {
    if (targetFrameRate <= 0) return;
    const auto frameLength = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / targetFrameRate));
    std::this_thread::sleep_until(frameStart + frameLength);
}

}  // namespace velmoro
