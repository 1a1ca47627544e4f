// The SDL window, its OpenGL context, and the events the window keeps for itself.
#include "engine/render/window.h"

#include <algorithm>
#include <charconv>
#include <string>

#include <SDL.h>

#include "engine/input/sdl_input.h"
#include "engine/render/gl_api.h"

namespace velmoro::engine {
namespace {

// Game controllers start once the first picture is up: looking for them takes a while, and
// those already plugged in then arrive as newly added.
constexpr Uint32 kVideo = SDL_INIT_VIDEO;
constexpr Uint32 kPads = SDL_INIT_GAMECONTROLLER;
constexpr int kLargestSide = 16384;

#ifdef __EMSCRIPTEN__
// In the browser: WebGL2, which is OpenGL ES 3.0; a hidden tab is a phone's app in the
// background, so it loses the focus and gets it back when shown.
constexpr int kGlProfile = SDL_GL_CONTEXT_PROFILE_ES;
constexpr int kGlMinor = 0;
constexpr bool kHidingLosesFocus = true;
// Here a failed context creation is the only sign of too old a browser, so no version is compared.
bool hasGlVersion() { return true; }
#else
constexpr int kGlProfile = SDL_GL_CONTEXT_PROFILE_CORE;
constexpr int kGlMinor = 3;
constexpr bool kHidingLosesFocus = false;
// epoxy gives the version as major times ten plus minor, so 3.3 reads as 33. It asks the current
// context, so this may run only once one has been created.
bool hasGlVersion() { return epoxy_gl_version() >= 33; }
#endif

// Reads SDL's last error as it throws, so call it straight after the SDL call that failed, before
// another one can replace the text.
[[noreturn]] void fail(const std::string& what) {
    throw WindowError(what + ": " + SDL_GetError());
}

// KMOD_ALT covers both Alt keys. Enter without Alt is no toggle and goes on to the game's input.
bool isFullscreenToggle(const SDL_KeyboardEvent& key) {
    return key.keysym.scancode == SDL_SCANCODE_F11 ||
           ((key.keysym.scancode == SDL_SCANCODE_RETURN ||
             key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
            (key.keysym.mod & KMOD_ALT) != 0);
}

}  // namespace

// Splits at the first x and hands both halves to the same check. In "1280x720x2" the second half
// is "720x2", where the number ends early, so the whole text is refused; "1280x" fails on its
// empty half.
std::optional<WindowSize> parseWindowSize(std::string_view text) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const auto side = [](std::string_view part) -> std::optional<int> {
        int value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // The number must fill the whole part: from_chars stops quietly at the first character
        // that doesn't fit, so "720p" would otherwise pass as 720. Digits too large for an int
        // come back as an error.
        if (part.empty() || error != std::errc() || end != part.data() + part.size())
            return std::nullopt;
        if (value < 1 || value > kLargestSide) return std::nullopt;
        return value;
    };
    const auto width = side(text.substr(0, x));
    const auto height = side(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return WindowSize{*width, *height};
}

// The destructor does not run when a constructor throws, so each failure below first undoes by
// hand what was already started.
Window::Window(const WindowOptions& options) {
    if (SDL_InitSubSystem(kVideo) != 0) fail("cannot start SDL's video");
    // SDL picks the window's pixel format from these attributes, so they have to be set before the
    // window is created.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kGlProfile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kGlMinor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The renderer draws straight into the window's buffers, with the depth format of its own
    // framebuffer (used where a picture must outlive the swap), so both draw the same picture.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.isFullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Velmoro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::clamp(options.size.width, 1, kLargestSide),
                               std::clamp(options.size.height, 1, kLargestSide), flags);
    if (window_ == nullptr) {
        // Copied before the clean-up, whose own SDL calls could change the message.
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(kVideo);
        throw WindowError("cannot open a window: " + why);
    }
    context_ = SDL_GL_CreateContext(window_);
    // The order matters: the version can be asked for only when there is a context.
    if (context_ == nullptr || !hasGlVersion()) {
        const std::string why =
            context_ == nullptr ? SDL_GetError() : "the driver offers an older version";
        if (context_ != nullptr) SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(kVideo);
        throw WindowError("cannot get an OpenGL 3.3 core context: " + why);
    }
    // Some drivers (Xvfb's) cannot switch vsync; the game runs either way.
    SDL_GL_SetSwapInterval(options.hasVsync ? 1 : 0);
    input_ = std::make_unique<SdlInput>();
}

// Tears down in the reverse order of the constructor: the context goes before its window, and
// SDL's video last. Controllers are shut down only if their start succeeded. The input is released
// even when the rest is left to the process's exit.
Window::~Window() {
    input_.reset();  // closes its controllers while SDL still runs
    if (isLeftToProcessExit_) return;
    if (pads_ == Pads::Started) SDL_QuitSubSystem(kPads);
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(kVideo);
}

bool Window::pollEvents(InputSystem& input) {
    // Tried once: a failed start moves on to Unavailable, which nothing here leaves again, so the
    // game goes on without controllers.
    if (pads_ == Pads::Due)
        pads_ = SDL_InitSubSystem(kPads) == 0 ? Pads::Started : Pads::Unavailable;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
            case SDL_QUIT:
                // Stays set, so every later poll returns false too.
                isQuitRequested_ = true;
                break;
            case SDL_WINDOWEVENT:
                // Each change overwrites the one before: a loss and a gain in the same poll leave
                // only the gain.
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focusChange_ = true;
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focusChange_ = false;
                if (kHidingLosesFocus && event.window.event == SDL_WINDOWEVENT_HIDDEN) focusChange_ = false;
                if (kHidingLosesFocus && event.window.event == SDL_WINDOWEVENT_SHOWN) focusChange_ = true;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (event.key.keysym.scancode == SDL_SCANCODE_F12) {
                    // Holding the key sends repeated key-downs, which are not counted. The release
                    // is kept from the input as well, so the game never sees half a key press.
                    if (event.type == SDL_KEYDOWN && event.key.repeat == 0) ++screenshotRequests_;
                } else if (isFullscreenToggle(event.key)) {
                    if (event.type == SDL_KEYDOWN && event.key.repeat == 0)
                        setFullscreen(!isFullscreen());
                } else {
                    input_->handleEvent(event, input, windowSize(), drawableSize());
                }
                break;
            default:
                input_->handleEvent(event, input, windowSize(), drawableSize());
                break;
        }
    }
    // Set on every poll, after the events, so a resize or a fullscreen switch handled above
    // already counts for the coming frame and needs no case of its own.
    input.setScreenSize(drawableSize());
    return !isQuitRequested_;
}

// Hands out one press per call: after two presses it returns true twice, then false.
bool Window::takeScreenshotRequest() {
    if (screenshotRequests_ == 0) return false;
    --screenshotRequests_;
    return true;
}

// Reading clears the change, so each is reported once; an empty result means the focus stayed as
// it was.
std::optional<bool> Window::takeFocusChange() {
    const std::optional<bool> change = focusChange_;
    focusChange_.reset();
    return change;
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
    // Only the first swap does this; by the next one the state has left Waiting, or is still Due
    // until a poll comes.
    if (pads_ == Pads::Waiting) pads_ = Pads::Due;
}

// Asks SDL rather than keeping a flag, so the answer follows the window's real state.
bool Window::isFullscreen() const {
    return (SDL_GetWindowFlags(window_) &
            (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void Window::setFullscreen(bool isFullscreen) {
    SDL_SetWindowFullscreen(window_, isFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

Vec2 Window::drawableSize() const {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

WindowPosition Window::position() const {
    WindowPosition at;
    SDL_GetWindowPosition(window_, &at.x, &at.y);
    return at;
}

bool Window::placeAt(WindowPosition position) {
    const SDL_Point corner{position.x, position.y};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        // The rectangle's right and bottom edges lie outside it: on a display 1920 wide starting
        // at 0, x = 1919 is accepted and 1920 only if another display begins there. A display
        // whose bounds cannot be read is passed over.
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&corner, &bounds)) {
            SDL_SetWindowPosition(window_, position.x, position.y);
            return true;
        }
    }
    return false;
}

Vec2 Window::windowSize() const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

}  // namespace velmoro::engine
