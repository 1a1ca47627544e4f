// Window: the game's one window and its OpenGL 3.3 core context (SDL2; in the browser, the
// page's canvas and a WebGL2 context, OpenGL ES 3.0), with its events.
//
// Call order each frame: pollEvents, then the world's frame (the renderer draws and presents
// into the window's back buffer), then swap. The window is resizable and HiDPI-aware: pictures
// are drawn at the drawable size in pixels, which can be larger than the window's size in
// screen units. F11 and Alt+Enter switch fullscreen; F12 asks for a screenshot.
// With no display, SDL may fall back to its offscreen (EGL) driver: a context with no window
// on screen, as tests use.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "engine/input/input_system.h"

struct SDL_Window;

namespace velmoro::engine {

class SdlInput;

// No window or no OpenGL 3.3 context could be had; the message says why.
class WindowError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct WindowSize {
    int width = 1280;  // screen units
    int height = 720;
};

struct WindowPosition {
    int x = 0;  // screen units, the desktop's top-left corner at 0, 0
    int y = 0;
};

struct WindowOptions {
    WindowSize size;  // windowed size
    bool isFullscreen = false;
    bool hasVsync = true;
};

// "1280x720" (also with 'X'), each side 1..16384; nothing for anything else.
std::optional<WindowSize> parseWindowSize(std::string_view text);

class Window {
  public:
    // Opens the window titled "Velmoro" with its context current; throws WindowError.
    explicit Window(const WindowOptions& options);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // Handles every pending event: quit, resizes (the input's screen size follows the
    // drawable size), focus changes, F11 / Alt+Enter, F12; every other event goes to the input.
    // False once the user has asked to quit.
    bool pollEvents(InputSystem& input);
    // True once for each F12 pressed since the last call.
    bool takeScreenshotRequest();
    // The newest focus change since the last call (true: gained), for World::notifyFocus.
    std::optional<bool> takeFocusChange();

    void swap();
    bool isFullscreen() const;
    void setFullscreen(bool isFullscreen);

    // The picture's size in pixels.
    Vec2 drawableSize() const;
    // The window's size in screen units.
    Vec2 windowSize() const;
    WindowPosition position() const;
    // Moves the window's top-left corner there when that lies on one of the displays (a
    // monitor unplugged since the last run would leave it out of sight); false otherwise.
    bool placeAt(WindowPosition position);
    SDL_Window* handle() const { return window_; }

    // At the end of the program: the window, its context and SDL's video are then left for the
    // process's exit to take back all at once, instead of being torn down piece by piece when
    // the window goes (about 10 ms under a software renderer).
    void leaveToProcessExit() { isLeftToProcessExit_ = true; }

  private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    std::unique_ptr<SdlInput> input_;
    // Game controllers: started at the first poll after the first swap.
    enum class Pads { Waiting, Due, Started, Unavailable };
    Pads pads_ = Pads::Waiting;
    bool isQuitRequested_ = false;
    bool isLeftToProcessExit_ = false;
    int screenshotRequests_ = 0;
    std::optional<bool> focusChange_;
};

}  // namespace velmoro::engine
