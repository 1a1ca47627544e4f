// InputSystem: keys, pointer, touches, named axes, tilt and gamepads, gathered from the window
// (or a script) and read by components during the frame.
//
// Screen positions are in pixels of the window's drawable area, origin at the bottom left,
// y up. Events pushed between frames take effect in the next frame's input phase, so every
// component sees the same input for a whole frame.
#pragma once

#include <bitset>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/subsystem.h"
#include "engine/math/vector.h"

namespace velmoro::engine {

// clang-format off
enum class Key {
    Unknown,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Space, Enter, Escape, Tab, Backspace,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};
// clang-format on
// Names as scripts write them: "A".."Z", "0".."9", "Space", "Enter", "Escape", "Tab",
// "Backspace", "LeftArrow", "RightArrow", "UpArrow", "DownArrow", "LeftShift", ..., "F12".
std::optional<Key> keyFromName(std::string_view name);
std::string_view keyName(Key key);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0.0f};       // pixels
    Vec2 deltaPosition{0.0f};  // pixels moved since the last frame
};

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
// Names as scripts write them: "LeftX", "LeftY", "RightX", "RightY", "LeftTrigger",
// "RightTrigger".
std::optional<GamepadAxis> gamepadAxisFromName(std::string_view name);

// A pad's buttons by where they sit on the standard layout (an Xbox-style pad: A at the bottom
// of the four, B at the right), whatever the pad prints on them.
// clang-format off
enum class GamepadButton {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DPadUp, DPadDown, DPadLeft, DPadRight,
};
// clang-format on
// Names as scripts write them: the enumerators' names ("A", "Start", "DPadUp", ...).
std::optional<GamepadButton> gamepadButtonFromName(std::string_view name);
std::string_view gamepadButtonName(GamepadButton button);

// Whether getAxis knows an axis by that name ("Horizontal", "Vertical", "Mouse X", "Mouse Y",
// "Mouse ScrollWheel").
bool isAxisName(std::string_view name);

class InputSystem final : public Subsystem {
  public:
    // The finger id that the mouse's left button plays as. Touch-screen fingers use other ids.
    static constexpr int kMouseFinger = 0;
    // "Mouse X" / "Mouse Y" per pixel of pointer movement, "Mouse ScrollWheel" per notch.
    static constexpr float kMouseAxisPerPixel = 0.1f;
    static constexpr float kScrollAxisPerNotch = 0.1f;
    // Key axes move toward the keys' value at kAxisSensitivity and back to 0 at kAxisGravity
    // (units per second of unscaled time); pressing the opposite way snaps to 0 first.
    static constexpr float kAxisSensitivity = 3.0f;
    static constexpr float kAxisGravity = 3.0f;
    // While a Shift key is held the up/down keys aim "Vertical" only this far: a light foot on
    // the throttle, which a car's drag turns into a steady crawl for parking.
    static constexpr float kPrecisionThrottle = 0.24f;
    // Stick values inside this are 0; the rest is rescaled to 0..1.
    static constexpr float kStickDeadZone = 0.19f;

    InputSystem();
    ~InputSystem() override;

    // --- Feeding (the window, scripts) --------------------------------------------------------
    void setScreenSize(Vec2 pixels);
    void pushKey(Key key, bool isDown);
    void pushPointerMove(Vec2 position);
    void pushPointerButton(int button, bool isDown);  // 0 left, 1 right, 2 middle
    void pushScroll(float notches);                   // + away from the user
    void pushFingerDown(int fingerId, Vec2 position);
    void pushFingerMove(int fingerId, Vec2 position);
    void pushFingerUp(int fingerId, bool isCanceled = false);
    void setGamepadConnected(bool isConnected);
    void setGamepadAxis(GamepadAxis axis, float value);       // sticks -1..1 (y up), triggers 0..1
    void pushGamepadButton(GamepadButton button, bool isDown);
    void setGamepadTilt(std::optional<float> accelerationX);  // g; nothing when no sensor
    void setDeviceTilt(std::optional<float> accelerationX);   // the device's own sensor, g
    // Holds a named axis at a value until changed (scripts): it reads that value whatever the
    // devices do, until a hold of nothing (std::nullopt) lets it go.
    void holdAxis(std::string_view name, std::optional<float> value);
    // Holds the device tilt (scripts) the same way.
    void holdTilt(std::optional<float> accelerationX);

    // --- Reading (components) -----------------------------------------------------------------
    Vec2 screenSize() const;
    bool getKey(Key key) const;      // held
    bool getKeyDown(Key key) const;  // went down this frame
    bool getKeyUp(Key key) const;    // went up this frame
    bool getMouseButton(int button) const;
    bool getMouseButtonDown(int button) const;
    bool getMouseButtonUp(int button) const;
    Vec2 mousePosition() const;
    // False until the pointer has reported where it is.
    bool hasPointerPosition() const { return hasPointerPosition_; }
    bool isGamepadConnected() const { return isGamepadConnected_; }
    bool getGamepadButton(GamepadButton button) const;      // held
    bool getGamepadButtonDown(GamepadButton button) const;  // went down this frame
    // Some key or gamepad button went down this frame.
    bool isAnyKeyOrPadButtonDown() const { return keysDown_.any() || padButtonsDown_.any(); }
    // The pad's own reading of an axis (dead zone not applied), 0 without a pad.
    float gamepadAxis(GamepadAxis axis) const;
    // "Horizontal", "Vertical" (smoothed toward the keys' value and back; a pad's left stick,
    // and its pedals: the right trigger and the right stick up forward, the left trigger and
    // the right stick down backward), "Mouse X",
    // "Mouse Y" (pointer movement this frame), "Mouse ScrollWheel"; 0 for an unknown name.
    float getAxis(std::string_view name) const;
    int touchCount() const;
    const Touch& getTouch(int index) const;
    const std::vector<Touch>& touches() const;
    // Device acceleration in g; x from a held tilt (scripts), else the device's own sensor, else
    // the gamepad's sensor, else Q/E (-0.5/+0.5), else 0. Only x is measured: y and z read 0.
    Vec3 acceleration() const;

    // The input phase: applies what was pushed since the last frame, in order. A key, button
    // or finger changes at most once a frame; a second change (a tap that went down and up
    // between two frames) waits for the next frame, so every press is seen held for a frame.
    // The first touch-screen finger also plays as the pointer (button 0, position, "Mouse X/Y").
    void input(World& world) override;

  private:
    struct PendingEvent;
    static constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::F12) + 1;
    static constexpr int kButtonCount = 3;
    static constexpr std::size_t kGamepadAxisCount =
        static_cast<std::size_t>(GamepadAxis::RightTrigger) + 1;
    static constexpr std::size_t kGamepadButtonCount =
        static_cast<std::size_t>(GamepadButton::DPadRight) + 1;

    void beginFrame();
    bool apply(const PendingEvent& event);
    bool applyKey(Key key, bool isDown);
    bool applyButton(int button, bool isDown);
    bool applyPadButton(GamepadButton button, bool isDown);
    void applyPointerMove(Vec2 position);
    bool applyFingerDown(int fingerId, Vec2 position);
    void applyFingerMove(int fingerId, Vec2 position);
    bool applyFingerUp(int fingerId, bool isCanceled);
    void updateKeyAxes(float dt);
    Touch* findTouch(int fingerId);
    float keyboardOrPad(std::string_view name) const;

    std::vector<PendingEvent> pending_;
    Vec2 screenSize_{0.0f};

    std::bitset<kKeyCount> keysHeld_;
    std::bitset<kKeyCount> keysDown_;
    std::bitset<kKeyCount> keysUp_;
    bool buttonsHeld_[kButtonCount] = {};
    bool buttonsDown_[kButtonCount] = {};
    bool buttonsUp_[kButtonCount] = {};

    Vec2 mousePosition_{0.0f};
    bool hasPointerPosition_ = false;
    Vec2 mouseDelta_{0.0f};  // pixels this frame
    float scrollNotches_ = 0.0f;
    bool isMouseFingerDown_ = false;
    std::optional<int> pointerFinger_;  // the touch-screen finger playing as the pointer
    std::vector<Touch> touches_;        // in the order the fingers went down

    float horizontalKeys_ = 0.0f;  // smoothed key axes
    float verticalKeys_ = 0.0f;
    bool isGamepadConnected_ = false;
    float gamepadAxes_[kGamepadAxisCount] = {};
    std::bitset<kGamepadButtonCount> padButtonsHeld_;
    std::bitset<kGamepadButtonCount> padButtonsDown_;
    std::bitset<kGamepadButtonCount> padButtonsUp_;
    std::optional<float> gamepadTilt_;
    std::map<std::string, float, std::less<>> heldAxes_;
    std::optional<float> heldTilt_;
    std::optional<float> deviceTilt_;
};

}  // namespace velmoro::engine
