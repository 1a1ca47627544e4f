// What the main loop needs from the system the game runs on: a desktop session, or a browser
// tab (host_desktop.cpp, host_web.cpp).
#pragma once

#include <chrono>
#include <memory>

namespace velmoro::engine {
class ContentLibrary;
class InputSystem;
class World;
}  // namespace velmoro::engine

namespace velmoro {

// Whether a window can be opened: a desktop session with a display, or any browser tab.
bool hasDisplay();

// What the host adds to the content folder's templates. In the browser: the levels, made by the
// level generator when a level is first played, so that the page need not carry their files
// (the same code and numbers as the desktop build's generated files, so the same levels). On the
// desktop nothing: the build generated the levels into the content folder.
void addHostContent(engine::ContentLibrary& content);

// The host's side of a windowed game, for as long as this lives. In the browser: the device's
// motion sensor feeds the input as tilt, and the page may ask the game what it shows (the
// active scene, the stored values, where a widget is), as the browser tests do. On the desktop
// there is nothing more: pads report through SDL, and there is no page.
class HostBridge {
  public:
    HostBridge(engine::World& world, engine::InputSystem& input);
    HostBridge(const HostBridge&) = delete;
    HostBridge& operator=(const HostBridge&) = delete;
    ~HostBridge();
};

// Returns when the next frame is due. On the desktop: the rest of the frame at the target
// rate (at once for a rate of 0 or less). In the browser: the browser's next animation frame,
// which also lets the page show the picture and handle its events; a tab that is hidden or shown
// ends the wait at once, so that the game hears of it.
void waitForNextFrame(int targetFrameRate, std::chrono::steady_clock::time_point frameStart);

}  // namespace velmoro
