// The desktop host: a display from the session, frames run in a loop paced by sleeping.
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

HostBridge::HostBridge(engine::World& /*world*/, engine::InputSystem& /*input*/,
                       engine::SqlitePreferenceStore& /*store*/) {}
HostBridge::~HostBridge() = default;

int runFrames(std::unique_ptr<FrameRun> run) {
    while (run->frame()) {
        const std::optional<FramePace> pace = run->pace();
        if (!pace || pace->targetFrameRate <= 0) continue;
        const auto frameLength = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(1.0 / pace->targetFrameRate));
        std::this_thread::sleep_until(pace->frameStart + frameLength);
    }
    return run->end();
}

}  // namespace velmoro
