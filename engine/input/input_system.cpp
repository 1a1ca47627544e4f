// Input gathering: queued events applied once a frame, key axes smoothed, touches tracked.
#include "engine/input/input_system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>
#include <variant>

#include "engine/core/world.h"
#include "engine/math/scalar.h"

namespace velmoro::engine {

namespace {

// F12 is the last enumerator, so its value plus one counts them all, Unknown included: 63 + 1 =
// 64. The class sizes its key bitsets from F12 in the same way, so a key added after F12 has to
// change both places.
constexpr std::size_t kKeys = static_cast<std::size_t>(Key::F12) + 1;

// Indexed by the enumeration.
constexpr std::array<std::string_view, kKeys> kKeyNames{
    "Unknown",   "A",          "B",        "C",         "D",         "E",          "F",
    "G",         "H",          "I",        "J",         "K",         "L",          "M",
    "N",         "O",          "P",        "Q",         "R",         "S",          "T",
    "U",         "V",          "W",        "X",         "Y",         "Z",          "0",
    "1",         "2",          "3",        "4",         "5",         "6",          "7",
    "8",         "9",          "Space",    "Enter",     "Escape",    "Tab",        "Backspace",
    "LeftArrow", "RightArrow", "UpArrow",  "DownArrow", "LeftShift", "RightShift", "LeftCtrl",
    "RightCtrl", "LeftAlt",    "RightAlt", "F1",        "F2",        "F3",         "F4",
    "F5",        "F6",         "F7",       "F8",        "F9",        "F10",        "F11",
    "F12",
};
// An array given too few initializers fills its tail with empty names, so a missing name leaves
// the last entry something other than "F12" and stops the build. Two names swapped in the middle
// still pass, so their order has to be kept by hand.
static_assert(kKeyNames.back() == "F12", "a name for every key");

// In the order of GamepadAxis: gamepadAxisFromName casts the position found here straight back to
// the enumerator.
constexpr std::array<std::string_view, 6> kAxisNames{"LeftX",  "LeftY",       "RightX",
                                                     "RightY", "LeftTrigger", "RightTrigger"};
constexpr std::array<std::string_view, 15> kPadButtonNames{
    "A",
    "B",
    "X",
    "Y",
    "Back",
    "Guide",
    "Start",
    "LeftStick",
    "RightStick",
    "LeftShoulder",
    "RightShoulder",
    "DPadUp",
    "DPadDown",
    "DPadLeft",
    "DPadRight",
};
// Only the last entry is checked. The rest must follow GamepadButton's order, since positions are
// cast to buttons and back.
static_assert(kPadButtonNames.back() == "DPadRight", "a name for every pad button");

// The conversion to an unsigned type makes a negative enumerator value huge, so a single "less
// than the count" test rejects values off either end.
constexpr std::size_t indexOf(Key key) {
    return static_cast<std::size_t>(key);
}
constexpr std::size_t indexOf(GamepadAxis axis) {
    return static_cast<std::size_t>(axis);
}
constexpr std::size_t indexOf(GamepadButton button) {
    return static_cast<std::size_t>(button);
}

// Unknown is refused as well as anything out of range, so bit 0 of the key bitsets stays clear.
bool isValidKey(Key key) {
    return key != Key::Unknown && indexOf(key) < kKeys;
}

// Rescales what lies beyond the dead zone so the output starts from 0 at its edge instead of
// jumping. With a zone of 0.19, 0.595 gives 0.405 / 0.81 = 0.5 and -0.595 gives -0.5; sizes over 1
// are cut to 1. NaN fails every comparison, hence the separate finite test.
float deadZoned(float value, float deadZone) {
    const float size = std::fabs(value);
    if (!std::isfinite(value) || size <= deadZone) return 0.0f;
    return std::copysign(std::min(1.0f, (size - deadZone) / (1.0f - deadZone)), value);
}

float finiteOrZero(float value) {
    return std::isfinite(value) ? value : 0.0f;
}

// The value of the two that is further from 0: several devices feeding one axis.
float stronger(float a, float b) {
    // The comparison is strict, so a tie in size keeps the first argument: stronger(0.5, -0.5) is
    // 0.5. Values are not added, so two devices at 0.6 and 0.8 read 0.8.
    return std::fabs(b) > std::fabs(a) ? b : a;
}

// Which key, button or finger an event changes; such a thing changes at most once a frame.
struct Source {
    // The kind keeps equal numbers apart: key 1, mouse button 1 and finger 1 are three different
    // sources.
    enum class Kind { Key, Button, Finger, PadButton } kind;
    int id;
    // Orders by kind, then by id; std::set needs an ordering for its elements.
    auto operator<=>(const Source&) const = default;
};

}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
    // Starts past entry 0, so the text "Unknown" finds no key. The match is exact, including upper
    // and lower case.
    for (std::size_t i = 1; i < kKeys; ++i) {
        if (kKeyNames[i] == name) return static_cast<Key>(i);
    }
    return std::nullopt;
}

std::string_view keyName(Key key) {
    // A value outside the table reads as entry 0, "Unknown".
    return kKeyNames[indexOf(key) < kKeys ? indexOf(key) : 0];
}

std::optional<GamepadAxis> gamepadAxisFromName(std::string_view name) {
    for (std::size_t i = 0; i < kAxisNames.size(); ++i) {
        if (kAxisNames[i] == name) return static_cast<GamepadAxis>(i);
    }
    return std::nullopt;
}

std::optional<GamepadButton> gamepadButtonFromName(std::string_view name) {
    for (std::size_t i = 0; i < kPadButtonNames.size(); ++i) {
        if (kPadButtonNames[i] == name) return static_cast<GamepadButton>(i);
    }
    return std::nullopt;
}

std::string_view gamepadButtonName(GamepadButton button) {
    return indexOf(button) < kPadButtonNames.size() ? kPadButtonNames[indexOf(button)] : "";
}

// One queued change. Each feeding method builds one alternative of the variant, and apply() picks
// the handler by its type. A new alternative also needs a branch in apply(), and an entry in
// source() if its handler can ask to wait.
struct InputSystem::PendingEvent {
    struct KeyChange {
        Key key;
        bool isDown;
    };
    struct PointerMove {
        Vec2 position;
    };
    struct ButtonChange {
        int button;
        bool isDown;
    };
    struct Scroll {
        float notches;
    };
    struct FingerDown {
        int fingerId;
        Vec2 position;
    };
    struct FingerMove {
        int fingerId;
        Vec2 position;
    };
    struct FingerUp {
        int fingerId;
        bool isCanceled;
    };
    struct PadConnection {
        bool isConnected;
    };
    struct PadAxis {
        GamepadAxis axis;
        float value;
    };
    struct PadTilt {
        std::optional<float> accelerationX;
    };
    struct PadButtonChange {
        GamepadButton button;
        bool isDown;
    };
    struct AxisHold {
        // An owned copy, because the event outlives the call that was handed the caller's
        // string_view.
        std::string name;
        // Empty means let the axis go.
        std::optional<float> value;
    };
    struct TiltHold {
        std::optional<float> accelerationX;
    };
    struct DeviceTilt {
        std::optional<float> accelerationX;
    };
    std::variant<KeyChange, PointerMove, ButtonChange, Scroll, FingerDown, FingerMove, FingerUp,
                 PadConnection, PadAxis, PadTilt, PadButtonChange, AxisHold, TiltHold,
                 DeviceTilt>
        what;

    // Names what the event changes, or nothing for events that apply at once. FingerMove never
    // asks to wait, yet it has a source so that a move queued behind a postponed down of the same
    // finger stays behind it.
    std::optional<Source> source() const {
        if (const auto* k = std::get_if<KeyChange>(&what)) {
            return Source{Source::Kind::Key, static_cast<int>(k->key)};
        }
        if (const auto* b = std::get_if<ButtonChange>(&what)) {
            return Source{Source::Kind::Button, b->button};
        }
        if (const auto* p = std::get_if<PadButtonChange>(&what)) {
            return Source{Source::Kind::PadButton, static_cast<int>(p->button)};
        }
        if (const auto* d = std::get_if<FingerDown>(&what)) {
            return Source{Source::Kind::Finger, d->fingerId};
        }
        if (const auto* m = std::get_if<FingerMove>(&what)) {
            return Source{Source::Kind::Finger, m->fingerId};
        }
        if (const auto* u = std::get_if<FingerUp>(&what)) {
            return Source{Source::Kind::Finger, u->fingerId};
        }
        return std::nullopt;
    }
};

// Constructor and destructor are defined here because they need PendingEvent complete to handle
// the vector of them; the header only declares it.
InputSystem::InputSystem() = default;
InputSystem::~InputSystem() = default;

// --- Feeding ----------------------------------------------------------------------------------

void InputSystem::setScreenSize(Vec2 pixels) {
    // Stored at once, unlike the pushed events, which wait for the input phase.
    screenSize_ = pixels;
}

void InputSystem::pushKey(Key key, bool isDown) {
    // applyKey indexes the bitsets without a check of its own, so bad keys have to be dropped
    // here.
    if (isValidKey(key)) pending_.push_back({PendingEvent::KeyChange{key, isDown}});
}

void InputSystem::pushPointerMove(Vec2 position) {
    pending_.push_back({PendingEvent::PointerMove{position}});
}

void InputSystem::pushPointerButton(int button, bool isDown) {
    // Keeps the index within the button arrays, which applyButton uses unchecked.
    if (button >= 0 && button < kButtonCount) {
        pending_.push_back({PendingEvent::ButtonChange{button, isDown}});
    }
}

void InputSystem::pushScroll(float notches) {
    // Notches are summed over the frame, and a single NaN would spoil the whole sum.
    pending_.push_back({PendingEvent::Scroll{finiteOrZero(notches)}});
}

void InputSystem::pushFingerDown(int fingerId, Vec2 position) {
    pending_.push_back({PendingEvent::FingerDown{fingerId, position}});
}

void InputSystem::pushFingerMove(int fingerId, Vec2 position) {
    pending_.push_back({PendingEvent::FingerMove{fingerId, position}});
}

void InputSystem::pushFingerUp(int fingerId, bool isCanceled) {
    pending_.push_back({PendingEvent::FingerUp{fingerId, isCanceled}});
}

void InputSystem::setGamepadConnected(bool isConnected) {
    pending_.push_back({PendingEvent::PadConnection{isConnected}});
}

void InputSystem::setGamepadAxis(GamepadAxis axis, float value) {
    // The bound for the unchecked array write in apply().
    if (indexOf(axis) < std::size(gamepadAxes_)) {
        pending_.push_back({PendingEvent::PadAxis{axis, finiteOrZero(value)}});
    }
}

void InputSystem::pushGamepadButton(GamepadButton button, bool isDown) {
    if (indexOf(button) < kGamepadButtonCount) {
        pending_.push_back({PendingEvent::PadButtonChange{button, isDown}});
    }
}

void InputSystem::setGamepadTilt(std::optional<float> accelerationX) {
    // A reading that is not finite counts as no sensor, so acceleration() falls through to its
    // next source.
    if (accelerationX && !std::isfinite(*accelerationX)) accelerationX.reset();
    pending_.push_back({PendingEvent::PadTilt{accelerationX}});
}

void InputSystem::setDeviceTilt(std::optional<float> accelerationX) {
    if (accelerationX && !std::isfinite(*accelerationX)) accelerationX.reset();
    pending_.push_back({PendingEvent::DeviceTilt{accelerationX}});
}

void InputSystem::holdAxis(std::string_view name, std::optional<float> value) {
    // A value that is not finite turns into a release: it lets go of a hold already in place
    // rather than leaving it alone.
    if (value && !std::isfinite(*value)) value.reset();
    pending_.push_back({PendingEvent::AxisHold{std::string(name), value}});
}

void InputSystem::holdTilt(std::optional<float> accelerationX) {
    if (accelerationX && !std::isfinite(*accelerationX)) accelerationX.reset();
    pending_.push_back({PendingEvent::TiltHold{accelerationX}});
}

// --- The input phase --------------------------------------------------------------------------

void InputSystem::input(World& world) {
    // Clears last frame's down/up flags and movement before anything is applied; done later, it
    // would wipe out this frame's changes.
    beginFrame();
    std::vector<PendingEvent> events;
    // Emptying the queue first lets postponed events be pushed back into it for the next frame
    // without this loop meeting them again.
    events.swap(pending_);
    std::set<Source> waiting;  // sources with an event held back: their later events wait too
    for (PendingEvent& event : events) {
        // Down, up, down of Space queued together take three frames: the first down applies, the
        // up is refused, and the last down waits behind it. Without that wait the last down would
        // meet a key still held, pass for a repeat and be lost. Events of other sources, and those
        // without one, go ahead of the postponed ones.
        const std::optional<Source> source = event.source();
        if (source && waiting.contains(*source)) {
            pending_.push_back(std::move(event));
        } else if (!apply(event)) {
            // The source is set here because only events that have one can make apply() return
            // false.
            waiting.insert(*source);
            pending_.push_back(std::move(event));
        }
    }
    // Runs after the events, so a key pressed this frame already moves its axis.
    updateKeyAxes(world.time().unscaledDeltaTime());
}

void InputSystem::beginFrame() {
    keysDown_.reset();
    keysUp_.reset();
    padButtonsDown_.reset();
    padButtonsUp_.reset();
    std::fill(std::begin(buttonsDown_), std::end(buttonsDown_), false);
    std::fill(std::begin(buttonsUp_), std::end(buttonsUp_), false);
    mouseDelta_ = Vec2(0.0f);
    scrollNotches_ = 0.0f;
    // An ended or canceled touch stays in the list for the frame in which it ended, so readers can
    // see it, and is dropped here.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    // Surviving touches start as Stationary; a move applied later this frame turns them to Moved.
    // Began therefore lasts a single frame.
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0.0f);
    }
}

// False when the event must wait for the next frame.
bool InputSystem::apply(const PendingEvent& event) {
    using E = PendingEvent;
    // The branches that return nothing themselves reach the final return true: their events are
    // used up at once. Only the handlers for keys, buttons and fingers going down or up can ask to
    // wait.
    return std::visit(
        [this](const auto& e) -> bool {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, E::KeyChange>) {
                return applyKey(e.key, e.isDown);
            } else if constexpr (std::is_same_v<T, E::ButtonChange>) {
                return applyButton(e.button, e.isDown);
            } else if constexpr (std::is_same_v<T, E::FingerDown>) {
                return applyFingerDown(e.fingerId, e.position);
            } else if constexpr (std::is_same_v<T, E::FingerUp>) {
                return applyFingerUp(e.fingerId, e.isCanceled);
            } else if constexpr (std::is_same_v<T, E::FingerMove>) {
                applyFingerMove(e.fingerId, e.position);
            } else if constexpr (std::is_same_v<T, E::PointerMove>) {
                applyPointerMove(e.position);
            } else if constexpr (std::is_same_v<T, E::Scroll>) {
                scrollNotches_ += e.notches;
            } else if constexpr (std::is_same_v<T, E::PadConnection>) {
                // A pad that comes or goes starts from rest; a repeated notice changes nothing.
                if (isGamepadConnected_ == e.isConnected) return true;
                isGamepadConnected_ = e.isConnected;
                std::fill(std::begin(gamepadAxes_), std::end(gamepadAxes_), 0.0f);
                gamepadTilt_.reset();
                // Held buttons are let go without their up flags being set.
                padButtonsHeld_.reset();
            } else if constexpr (std::is_same_v<T, E::PadButtonChange>) {
                return applyPadButton(e.button, e.isDown);
            } else if constexpr (std::is_same_v<T, E::PadAxis>) {
                // Readings are dropped while no pad is connected, which keeps the axes at 0. The
                // connection must be queued before the pad's first readings.
                if (isGamepadConnected_) gamepadAxes_[indexOf(e.axis)] = e.value;
            } else if constexpr (std::is_same_v<T, E::PadTilt>) {
                if (isGamepadConnected_) gamepadTilt_ = e.accelerationX;
            } else if constexpr (std::is_same_v<T, E::AxisHold>) {
                if (e.value) {
                    heldAxes_.insert_or_assign(e.name, *e.value);
                } else {
                    heldAxes_.erase(e.name);
                }
            } else if constexpr (std::is_same_v<T, E::TiltHold>) {
                heldTilt_ = e.accelerationX;
            } else if constexpr (std::is_same_v<T, E::DeviceTilt>) {
                deviceTilt_ = e.accelerationX;
            }
            return true;
        },
        event.what);
}

bool InputSystem::applyKey(Key key, bool isDown) {
    const std::size_t i = indexOf(key);
    if (keysHeld_[i] == isDown) return true;  // a repeat, or an up with no down
    // The key already changed this frame, so the event waits; otherwise a quick tap would be set
    // and cleared before anyone read it.
    if (keysDown_[i] || keysUp_[i]) return false;
    keysHeld_[i] = isDown;
    (isDown ? keysDown_ : keysUp_)[i] = true;
    return true;
}

bool InputSystem::applyButton(int button, bool isDown) {
    // A repeat is used up without effect. While a touch plays the pointer, button 0 is held, so a
    // mouse press ends here.
    if (buttonsHeld_[button] == isDown) return true;
    if (buttonsDown_[button] || buttonsUp_[button]) return false;
    // The left button as a finger: it cannot go down while a touch plays the pointer, and it
    // stays within one frame's change like the button itself.
    if (button == 0) {
        // Reports the event as done, so it is dropped, not postponed. A mouse release thus cannot
        // let go of the button that the finger is holding.
        if (pointerFinger_) return true;
        if (isDown) {
            // The touch is tried before any button state changes, so a refusal leaves nothing half
            // done and the event can be retried whole.
            if (!applyFingerDown(kMouseFinger, mousePosition_)) return false;
            // From here on applyPointerMove drags the mouse's touch along, and touch-screen
            // fingers cannot take over the pointer.
            isMouseFingerDown_ = true;
        } else {
            if (!applyFingerUp(kMouseFinger, false)) return false;
            isMouseFingerDown_ = false;
        }
    }
    buttonsHeld_[button] = isDown;
    (isDown ? buttonsDown_ : buttonsUp_)[button] = true;
    return true;
}

bool InputSystem::applyPadButton(GamepadButton button, bool isDown) {
    const std::size_t i = indexOf(button);
    // Without a pad the event is dropped, as is a repeat.
    if (!isGamepadConnected_ || padButtonsHeld_[i] == isDown) return true;
    if (padButtonsDown_[i] || padButtonsUp_[i]) return false;
    padButtonsHeld_[i] = isDown;
    (isDown ? padButtonsDown_ : padButtonsUp_)[i] = true;
    return true;
}

void InputSystem::applyPointerMove(Vec2 position) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
    // Adds up all moves of the frame: from x 10 to 14 to 20 gives 4 + 6 = 10.
    mouseDelta_ += position - mousePosition_;
    mousePosition_ = position;
    hasPointerPosition_ = true;
    // While the left button is down, its touch follows the pointer.
    if (isMouseFingerDown_) applyFingerMove(kMouseFinger, position);
}

bool InputSystem::applyFingerDown(int fingerId, Vec2 position) {
    // True drops the event; false would queue the same bad position again frame after frame.
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) return true;
    if (Touch* touch = findTouch(fingerId)) {
        if (touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled) {
            return false;  // the same finger again: its new touch starts next frame
        }
        applyFingerMove(fingerId, position);  // a second down without an up: keep the touch
        return true;
    }
    touches_.push_back(Touch{fingerId, TouchPhase::Began, position, Vec2(0.0f)});
    // A finger plays the pointer only if no other finger and no mouse press does. A second finger
    // is just a touch, and it is not promoted when the first lifts; the next finger to go down
    // takes the role.
    if (fingerId != kMouseFinger && !pointerFinger_ && !isMouseFingerDown_) {
        pointerFinger_ = fingerId;
        mouseDelta_ += position - mousePosition_;
        mousePosition_ = position;
        buttonsHeld_[0] = true;
        buttonsDown_[0] = true;
    }
    return true;
}

void InputSystem::applyFingerMove(int fingerId, Vec2 position) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
    Touch* touch = findTouch(fingerId);
    // Moves for unknown or finished touches are ignored, and a move to the same place leaves the
    // touch Stationary.
    if (touch == nullptr || touch->phase == TouchPhase::Ended ||
        touch->phase == TouchPhase::Canceled || touch->position == position) {
        return;
    }
    touch->deltaPosition += position - touch->position;
    touch->position = position;
    // A touch that moves in its first frame keeps Began, so readers don't miss its start; its
    // delta still records the movement.
    if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
    // An empty pointerFinger_ equals no id, so this is skipped when no finger plays the pointer.
    if (pointerFinger_ == fingerId) {
        mouseDelta_ += position - mousePosition_;
        mousePosition_ = position;
    }
}

bool InputSystem::applyFingerUp(int fingerId, bool isCanceled) {
    Touch* touch = findTouch(fingerId);
    // An up for a finger that isn't down is used up without effect.
    if (touch == nullptr || touch->phase == TouchPhase::Ended ||
        touch->phase == TouchPhase::Canceled) {
        return true;
    }
    if (touch->phase == TouchPhase::Began) return false;  // a tap: seen down for a frame first
    touch->phase = isCanceled ? TouchPhase::Canceled : TouchPhase::Ended;
    // A canceled touch releases the button just as an ended one does, and leaves the pointer free
    // for the next finger.
    if (pointerFinger_ == fingerId) {
        pointerFinger_.reset();
        buttonsHeld_[0] = false;
        buttonsUp_[0] = true;
    }
    return true;
}

// Ids are unique in the list, because applyFingerDown adds a touch only when this finds none. The
// pointer holds only until touches_ next grows or shrinks.
Touch* InputSystem::findTouch(int fingerId) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [fingerId](const Touch& t) { return t.fingerId == fingerId; });
    return it == touches_.end() ? nullptr : &*it;
}

void InputSystem::updateKeyAxes(float dt) {
    // Turning round drops the old value first: at 0.5 with target -1 the product is negative, so
    // the value restarts from 0 and a step of 3 * 0.02 s leaves it at -0.06. From 0 to full takes
    // a third of a second. A target of 0 uses the gravity rate instead.
    const auto step = [dt](float value, float target) {
        if (target != 0.0f && value * target < 0.0f) value = 0.0f;
        return moveTowards(value, target, (target != 0.0f ? kAxisSensitivity : kAxisGravity) * dt);
    };
    const auto held = [this](Key a, Key b) {
        return keysHeld_[indexOf(a)] || keysHeld_[indexOf(b)];
    };
    // Opposite keys held together cancel to 1 - 1 = 0, and the axis then sinks back as if none
    // were held.
    const float horizontal = (held(Key::RightArrow, Key::D) ? 1.0f : 0.0f) -
                             (held(Key::LeftArrow, Key::A) ? 1.0f : 0.0f);
    // Scales the target, not the axis: pressing Shift at full throttle lets the value slide from 1
    // down to 0.24. "Horizontal" is unaffected.
    const float throttle = held(Key::LeftShift, Key::RightShift) ? kPrecisionThrottle : 1.0f;
    const float vertical = (held(Key::UpArrow, Key::W) ? throttle : 0.0f) -
                           (held(Key::DownArrow, Key::S) ? throttle : 0.0f);
    horizontalKeys_ = step(horizontalKeys_, horizontal);
    verticalKeys_ = step(verticalKeys_, vertical);
}

// --- Reading ----------------------------------------------------------------------------------

Vec2 InputSystem::screenSize() const {
    return screenSize_;
}

bool InputSystem::getKey(Key key) const {
    // The range test must come first, as it guards the unchecked bitset index.
    return isValidKey(key) && keysHeld_[indexOf(key)];
}
bool InputSystem::getKeyDown(Key key) const {
    return isValidKey(key) && keysDown_[indexOf(key)];
}
bool InputSystem::getKeyUp(Key key) const {
    return isValidKey(key) && keysUp_[indexOf(key)];
}

bool InputSystem::getMouseButton(int button) const {
    // Buttons out of range read as not pressed.
    return button >= 0 && button < kButtonCount && buttonsHeld_[button];
}
bool InputSystem::getMouseButtonDown(int button) const {
    return button >= 0 && button < kButtonCount && buttonsDown_[button];
}
bool InputSystem::getMouseButtonUp(int button) const {
    return button >= 0 && button < kButtonCount && buttonsUp_[button];
}

Vec2 InputSystem::mousePosition() const {
    return mousePosition_;
}

bool InputSystem::getGamepadButton(GamepadButton button) const {
    return indexOf(button) < kGamepadButtonCount && padButtonsHeld_[indexOf(button)];
}
bool InputSystem::getGamepadButtonDown(GamepadButton button) const {
    return indexOf(button) < kGamepadButtonCount && padButtonsDown_[indexOf(button)];
}

float InputSystem::gamepadAxis(GamepadAxis axis) const {
    return indexOf(axis) < kGamepadAxisCount ? gamepadAxes_[indexOf(axis)] : 0.0f;
}

// Called only for "Horizontal" and "Vertical"; whatever is not the former is treated as the
// latter. Without a pad the axes are 0, so the keys decide.
float InputSystem::keyboardOrPad(std::string_view name) const {
    const auto pad = [this](GamepadAxis axis) { return gamepadAxes_[indexOf(axis)]; };
    if (name == "Horizontal") {
        return stronger(horizontalKeys_, deadZoned(pad(GamepadAxis::LeftX), kStickDeadZone));
    }
    const float stick = deadZoned(pad(GamepadAxis::LeftY), kStickDeadZone);
    // Triggers count without a dead zone and oppose each other: right 0.8 and left 0.3 give 0.5.
    // With the left stick fully up the sum is 1.5, which the clamp below brings back to 1.
    const float pedals = pad(GamepadAxis::RightTrigger) - pad(GamepadAxis::LeftTrigger) +
                         deadZoned(pad(GamepadAxis::RightY), kStickDeadZone);
    return stronger(verticalKeys_, clamp(stick + pedals, -1.0f, 1.0f));
}

bool isAxisName(std::string_view name) {
    // Must list the same names that getAxis answers.
    return name == "Horizontal" || name == "Vertical" || name == "Mouse X" || name == "Mouse Y" ||
           name == "Mouse ScrollWheel";
}

float InputSystem::getAxis(std::string_view name) const {
    // A hold comes before everything else, even for a name that isAxisName rejects, since holdAxis
    // takes any name.
    if (auto it = heldAxes_.find(name); it != heldAxes_.end()) return it->second;
    if (name == "Horizontal" || name == "Vertical") return keyboardOrPad(name);
    // Not limited to -1..1: 25 pixels in a frame read 2.5.
    if (name == "Mouse X") return mouseDelta_.x * kMouseAxisPerPixel;
    if (name == "Mouse Y") return mouseDelta_.y * kMouseAxisPerPixel;
    if (name == "Mouse ScrollWheel") return scrollNotches_ * kScrollAxisPerNotch;
    return 0.0f;
}

int InputSystem::touchCount() const {
    return static_cast<int>(touches_.size());
}

const Touch& InputSystem::getTouch(int index) const {
    // Static because the function returns a reference. An index out of range gets this finger -1,
    // already canceled, instead of an error.
    static const Touch kNoTouch{-1, TouchPhase::Canceled, Vec2(0.0f), Vec2(0.0f)};
    return index >= 0 && index < touchCount() ? touches_[static_cast<std::size_t>(index)]
                                              : kNoTouch;
}

const std::vector<Touch>& InputSystem::touches() const {
    // The live list, not a copy: its contents change in the next input phase.
    return touches_;
}

Vec3 InputSystem::acceleration() const {
    // Tests whether a value is present, not whether it is nonzero, so a tilt held at 0 still
    // overrides the sensors and keys.
    if (heldTilt_) return {*heldTilt_, 0.0f, 0.0f};
    if (deviceTilt_) return {*deviceTilt_, 0.0f, 0.0f};
    if (gamepadTilt_) return {*gamepadTilt_, 0.0f, 0.0f};
    // Q and E held together cancel to 0.
    const float keys = (getKey(Key::E) ? 0.5f : 0.0f) - (getKey(Key::Q) ? 0.5f : 0.0f);
    return {keys, 0.0f, 0.0f};
}

}  // namespace velmoro::engine
