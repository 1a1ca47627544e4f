// What the main loop needs from the system the game runs on: a desktop session, or a browser
// tab (host_desktop.cpp, host_web.cpp).
#pragma once

#include <chrono>
#include <memory>
#include <optional>

namespace velmoro::engine {
class ContentLibrary;
class InputSystem;
class SqlitePreferenceStore;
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
// motion sensor feeds the input as tilt, the page may ask the game what it shows (the active
// scene, the stored values, where a widget is), as the browser tests do, and each write of the
// store is written on into IndexedDB, a frame that made one not shown until it is there. On the
// desktop there is nothing more: pads report through SDL, there is no page, and a commit is on
// the disk when it returns.
class HostBridge {
  public:
    HostBridge(engine::World& world, engine::InputSystem& input,
               engine::SqlitePreferenceStore& store);
    HostBridge(const HostBridge&) = delete;
    HostBridge& operator=(const HostBridge&) = delete;
    ~HostBridge();
};

// How the frame just run wants the next one timed: at the world's target rate (none for 0 or
// less), counted from the start of that frame's update.
struct FramePace {
    int targetFrameRate = 0;
    std::chrono::steady_clock::time_point frameStart;
};

// A run of the game as the host drives it, one frame at a time (app/game_app.cpp).
class FrameRun {
  public:
    virtual ~FrameRun() = default;
    // Runs one frame; false once the run is over (nothing was run then).
    virtual bool frame() = 0;
    // How the frame just run wants the next one timed; nothing for at once (a headless run).
    virtual std::optional<FramePace> pace() const = 0;
    // Ends the run, after which nothing is called but the destructor; the process's exit code.
    virtual int end() = 0;
};

// Runs the frames of `run` until it is over. On the desktop: here, each frame given the rest of
// its time; returns the run's exit code. In the browser: once per animation frame of the
// browser, which shows the picture and handles the page's events between two frames (a tab that
// is hidden or shown runs a frame at once, so that the game hears of it); returns 0 at once, and
// the run ends in a later frame. An exception that leaves a frame ends the program as one that
// leaves main would.
int runFrames(std::unique_ptr<FrameRun> run);

}  // namespace velmoro
