// SdlInput: turns the window's SDL events into InputSystem calls — keys, mouse, touch fingers
// and hot-plugged game controllers with their accelerometer.
//
// The window calls handleEvent for every event that is not its own (quit, window events), with
// the window's size in screen units (SDL_GetWindowSize) and its drawable size in pixels
// (SDL_GL_GetDrawableSize); it also keeps InputSystem::setScreenSize at the drawable size.
// SDL must be initialised with SDL_INIT_GAMECONTROLLER for pads: SDL then reports the pads
// already plugged in as SDL_CONTROLLERDEVICEADDED events, and this opens them. Buttons and axes
// come through SDL's game-controller mappings: its built-in list, plus a player's own mapping
// lines in the SDL_GAMECONTROLLERCONFIG environment variable, which SDL reads when it starts.
//
// Positions become drawable pixels with the origin at the bottom left. Mouse events that SDL
// makes from touches (which == SDL_TOUCH_MOUSEID) and fingers that SDL makes from the mouse
// (touchId == SDL_MOUSE_TOUCHID) are dropped, so each contact reaches the input once: fingers
// as touches, the mouse as the pointer (its left button as InputSystem::kMouseFinger).
#pragma once

#include <utility>
#include <vector>

#include <SDL.h>

#include "engine/input/input_system.h"

namespace velmoro::engine {

class SdlInput {
  public:
    SdlInput() = default;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;
    // Closes the controllers it opened; SDL must still be initialised.
    ~SdlInput();

    void handleEvent(const SDL_Event& event, InputSystem& input, Vec2 windowSize,
                     Vec2 drawableSize);

    // Open controllers; the first one opened (still plugged in) feeds the input.
    int controllerCount() const { return static_cast<int>(controllers_.size()); }

  private:
    struct Controller {
        SDL_JoystickID id;
        SDL_GameController* handle;
    };

    void addController(int deviceIndex, InputSystem& input);
    void removeController(SDL_JoystickID id, InputSystem& input);
    void connectFirst(InputSystem& input);
    int fingerIdFor(SDL_TouchID touch, SDL_FingerID finger, bool isNew);

    std::vector<Controller> controllers_;
    // SDL's (device, finger) pairs and the small ids they play under, from 1 up.
    std::vector<std::pair<std::pair<SDL_TouchID, SDL_FingerID>, int>> fingers_;
};

// The key a physical key stands for (layout-independent: WASD stays in place), or Unknown.
Key keyFromScancode(SDL_Scancode scancode);

}  // namespace velmoro::engine
