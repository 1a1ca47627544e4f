// Translating SDL events into input.
#include "engine/input/sdl_input.h"

#include <algorithm>

namespace velmoro::engine {
namespace {

// Each SDL event goes through one switch, which converts its codes, coordinates and ranges with
// the small helpers here and passes the result to the InputSystem. Codes with no counterpart come
// back as -1, nullopt or Key::Unknown, and their events are dropped. Two lists last from event to
// event: the open controllers, of which only the front one feeds the input, and the table of ids
// for fingers now touching. A pad must be added before its axis, button or sensor events count,
// and a finger must go down before its moves and lift do.
constexpr float kAxisFull = 32767.0f;

// Drawable pixels per window unit on each axis: a window 800 units wide with a 1600-pixel drawable
// gives 2. A zero or negative window size gives 1, which avoids a division by zero.
Vec2 scaleOf(Vec2 windowSize, Vec2 drawableSize) {
    return {windowSize.x > 0.0f ? drawableSize.x / windowSize.x : 1.0f,
            windowSize.y > 0.0f ? drawableSize.y / windowSize.y : 1.0f};
}

// A window point (screen units, y down) as drawable pixels with y up.
Vec2 pointerPosition(int x, int y, Vec2 windowSize, Vec2 drawableSize) {
    const Vec2 scale = scaleOf(windowSize, drawableSize);
    // The flip uses the drawable height, so y has to be scaled first. With an 800x600 window and a
    // 1600x1200 drawable, (100, 50) becomes (200, 1100).
    return {static_cast<float>(x) * scale.x, drawableSize.y - static_cast<float>(y) * scale.y};
}

Vec2 fingerPosition(const SDL_TouchFingerEvent& f, Vec2 drawableSize) {
    // SDL gives finger positions as fractions of the window, so the drawable size alone is enough.
    // A y of 0.25 on a drawable 1200 high becomes 900.
    return {f.x * drawableSize.x, (1.0f - f.y) * drawableSize.y};
}

// SDL numbers the middle button 2 and the right one 3, so the index can't be had by subtracting
// one. Side buttons give -1, which the caller drops.
int buttonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

std::optional<GamepadAxis> axisOf(Uint8 sdlAxis) {
    switch (sdlAxis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return GamepadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY:
            return GamepadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return GamepadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return GamepadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return GamepadAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return GamepadAxis::RightTrigger;
        default:
            return std::nullopt;
    }
}

std::optional<GamepadButton> buttonOf(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A:
            return GamepadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return GamepadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return GamepadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return GamepadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return GamepadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START:
            return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return GamepadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return GamepadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return GamepadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return GamepadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return GamepadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return GamepadButton::DPadRight;
        default:
            return std::nullopt;
    }
}

// SDL's sticks read down as positive; ours read up as positive.
float axisValue(GamepadAxis axis, Sint16 raw) {
    // The raw range is lopsided, -32768 to 32767, so the lowest value would come out just below -1
    // without the clamp.
    const float value = std::clamp(static_cast<float>(raw) / kAxisFull, -1.0f, 1.0f);
    // Negating after the clamp keeps a stick pushed fully up at exactly 1. Triggers and the x axes
    // keep their sign.
    return axis == GamepadAxis::LeftY || axis == GamepadAxis::RightY ? -value : value;
}

}  // namespace

Key keyFromScancode(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        // The offset works only while Key lists A to Z consecutively, as SDL does. The digit and
        // function key ranges below depend on the same rule.
        return static_cast<Key>(static_cast<int>(Key::A) + (scancode - SDL_SCANCODE_A));
    }
    // SDL counts the digit row 1..9, 0.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        // SDL_SCANCODE_4 is three past SDL_SCANCODE_1, so it lands three past Key::Digit1. Zero
        // comes after 9 in SDL, so it has its own case in the switch.
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (scancode - SDL_SCANCODE_1));
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        return static_cast<Key>(static_cast<int>(Key::F1) + (scancode - SDL_SCANCODE_F1));
    }
    switch (scancode) {
        case SDL_SCANCODE_0:
            return Key::Digit0;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return Key::Enter;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_LEFT:
            return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return Key::RightArrow;
        case SDL_SCANCODE_UP:
            return Key::UpArrow;
        case SDL_SCANCODE_DOWN:
            return Key::DownArrow;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightCtrl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        default:
            return Key::Unknown;
    }
}

SdlInput::~SdlInput() {
    // The list owns its handles, and removeController erases each one it closes, so no handle is
    // closed twice here.
    for (const Controller& c : controllers_) SDL_GameControllerClose(c.handle);
}

void SdlInput::handleEvent(const SDL_Event& event, InputSystem& input, Vec2 windowSize,
                           Vec2 drawableSize) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // SDL keeps sending key-down events while a key is held. Dropping the repeats makes
            // one hold count as one press.
            if (event.key.repeat != 0) return;
            const Key key = keyFromScancode(event.key.keysym.scancode);
            if (key != Key::Unknown) input.pushKey(key, event.type == SDL_KEYDOWN);
            return;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return;
            input.pushPointerMove(
                pointerPosition(event.motion.x, event.motion.y, windowSize, drawableSize));
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) return;
            const int button = buttonIndex(event.button.button);
            // Leaving before the move means an unmapped button does not shift the pointer either.
            if (button < 0) return;
            // The press happens where the event says, even with no motion event before it.
            input.pushPointerMove(
                pointerPosition(event.button.x, event.button.y, windowSize, drawableSize));
            input.pushPointerButton(button, event.type == SDL_MOUSEBUTTONDOWN);
            return;
        }
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) return;
            // A flipped wheel reports its values reversed, so negating them gives both settings
            // the same sign. preciseY keeps fractions of a notch, which smooth wheels and
            // trackpads send.
            const float notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED
                                      ? -event.wheel.preciseY
                                      : event.wheel.preciseY;
            input.pushScroll(notches);
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& f = event.tfinger;
            if (f.touchId == SDL_MOUSE_TOUCHID) return;
            // Only a finger-down may claim a new id. A move or lift from a finger that is not in
            // the table gets -1 and is dropped.
            const int id = fingerIdFor(f.touchId, f.fingerId, event.type == SDL_FINGERDOWN);
            if (id < 0) return;
            if (event.type == SDL_FINGERDOWN) {
                input.pushFingerDown(id, fingerPosition(f, drawableSize));
            } else if (event.type == SDL_FINGERMOTION) {
                input.pushFingerMove(id, fingerPosition(f, drawableSize));
            } else {
                // The lift carries its own position, so it is pushed first and the touch ends
                // where the finger left.
                input.pushFingerMove(id, fingerPosition(f, drawableSize));
                input.pushFingerUp(id);
                // The id is freed only after the lift has been pushed under it, because the next
                // finger-down may take it at once.
                std::erase_if(fingers_, [id](const auto& entry) { return entry.second == id; });
            }
            return;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device, which is a device index; in the other controller events it is
            // an instance id. The two must not be mixed.
            addController(event.cdevice.which, input);
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            removeController(event.cdevice.which, input);
            return;
        case SDL_CONTROLLERAXISMOTION: {
            // The empty check has to come first, since front() on an empty vector is undefined.
            // Events from pads waiting behind the first are ignored.
            if (controllers_.empty() || event.caxis.which != controllers_.front().id) return;
            if (const std::optional<GamepadAxis> axis = axisOf(event.caxis.axis)) {
                input.setGamepadAxis(*axis, axisValue(*axis, event.caxis.value));
            }
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (controllers_.empty() || event.cbutton.which != controllers_.front().id) return;
            if (const std::optional<GamepadButton> button = buttonOf(event.cbutton.button)) {
                input.pushGamepadButton(*button, event.type == SDL_CONTROLLERBUTTONDOWN);
            }
            return;
        }
        case SDL_CONTROLLERSENSORUPDATE: {
            const SDL_ControllerSensorEvent& s = event.csensor;
            if (controllers_.empty() || s.which != controllers_.front().id ||
                s.sensor != SDL_SENSOR_ACCEL) {
                return;
            }
            // SDL measures the push that holds the pad up; tilt is the pull of gravity, so a
            // pad rolled to its right reads a positive x.
            input.setGamepadTilt(-s.data[0] / SDL_STANDARD_GRAVITY);
            return;
        }
        default:
            return;
    }
}

void SdlInput::addController(int deviceIndex, InputSystem& input) {
    // A joystick without a game-controller mapping is left unopened.
    if (SDL_IsGameController(deviceIndex) != SDL_TRUE) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A repeated added event must not create a second entry, because removeController erases just
    // one match and would leave the other with a closed pad.
    if (std::any_of(controllers_.begin(), controllers_.end(),
                    [id](const Controller& c) { return c.id == id; })) {
        return;
    }
    SDL_GameController* handle = SDL_GameControllerOpen(deviceIndex);
    if (handle == nullptr) return;
    // SDL sends sensor events only once the sensor is enabled, so the tilt would never update
    // without this.
    if (SDL_GameControllerHasSensor(handle, SDL_SENSOR_ACCEL) == SDL_TRUE) {
        SDL_GameControllerSetSensorEnabled(handle, SDL_SENSOR_ACCEL, SDL_TRUE);
    }
    controllers_.push_back(
        Controller{SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle)), handle});
    // A size of one means this pad is at the front and takes over the input. Later pads wait in
    // the order they were opened.
    if (controllers_.size() == 1) connectFirst(input);
}

void SdlInput::removeController(SDL_JoystickID id, InputSystem& input) {
    auto it = std::find_if(controllers_.begin(), controllers_.end(),
                           [id](const Controller& c) { return c.id == id; });
    if (it == controllers_.end()) return;
    // This must be read before the erase, which invalidates the iterator.
    const bool wasFeeding = it == controllers_.begin();
    SDL_GameControllerClose(it->handle);
    // Erasing keeps the order of the rest, so the pad that has waited longest moves to the front.
    controllers_.erase(it);
    if (!wasFeeding) return;
    // The disconnect is reported even when another pad is waiting; connectFirst then reports the
    // new one as connected and sends its axes.
    input.setGamepadConnected(false);
    if (!controllers_.empty()) connectFirst(input);
}

// The pad that now feeds the input starts from where its sticks and triggers are.
void SdlInput::connectFirst(InputSystem& input) {
    // The list must not be empty here, which both callers make sure of.
    SDL_GameController* handle = controllers_.front().handle;
    input.setGamepadConnected(true);
    // SDL sends axis events on change, so a stick already held over would go unnoticed until it
    // moved. Buttons are not read here.
    for (Uint8 a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
        if (const std::optional<GamepadAxis> axis = axisOf(a)) {
            const auto sdlAxis = static_cast<SDL_GameControllerAxis>(a);
            input.setGamepadAxis(*axis,
                                 axisValue(*axis, SDL_GameControllerGetAxis(handle, sdlAxis)));
        }
    }
}

// The id a finger plays under; a new finger takes the smallest free id, -1 for an unknown one.
int SdlInput::fingerIdFor(SDL_TouchID touch, SDL_FingerID finger, bool isNew) {
    // Finger ids are distinct only within one touch device, so the device is part of the key.
    const auto key = std::make_pair(touch, finger);
    auto it = std::find_if(fingers_.begin(), fingers_.end(),
                           [&key](const auto& entry) { return entry.first == key; });
    if (it != fingers_.end()) return it->second;
    if (!isNew) return -1;
    // Starting one above the mouse's id keeps touches from sharing it.
    int id = InputSystem::kMouseFinger + 1;
    // With the first and third ids in use, a new finger gets the second.
    while (std::any_of(fingers_.begin(), fingers_.end(),
                       [id](const auto& entry) { return entry.second == id; })) {
        ++id;
    }
    fingers_.emplace_back(key, id);
    return id;
}

}  // namespace velmoro::engine
