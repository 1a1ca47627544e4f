// SdlInput: SDL events built by hand (and a virtual pad) become the right InputSystem state.
#include "engine/input/sdl_input.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace velmoro::engine {
namespace {

// A HiDPI window: 400x300 screen units drawn on 800x600 pixels.
const Vec2 kWindow{400, 300};
// Twice the window in each direction, so a test can tell window units from pixels.
const Vec2 kDrawable{800, 600};

// Feeds events straight to SdlInput without SDL's queue. What they push into the InputSystem
// becomes readable only after frame().
class SdlInputTest : public ::testing::Test {
  protected:
    SdlInputTest() : input(world.addSubsystem(std::make_unique<InputSystem>())) {
        world.log().setEchoToStderr(false);
    }
    void feed(const SDL_Event& event) { sdl.handleEvent(event, input, kWindow, kDrawable); }
    void frame() { world.frame(0.1f); }

    World world;
    // Bound to the subsystem that world owns, so world has to be declared before it.
    InputSystem& input;
    SdlInput sdl;
};

// Only the scancode is filled in and the keycode stays zero, so the key must be recognised by its
// physical position.
SDL_Event keyEvent(Uint32 type, SDL_Scancode scancode, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    e.key.repeat = repeat;
    return e;
}

// SDL sets which to SDL_TOUCH_MOUSEID on mouse events it makes up from touches; the default 0
// stands for a real mouse.
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, with y growing downward. The
// default touch id stands for a real touch device, as opposed to SDL_MOUSE_TOUCHID.
SDL_Event fingerEvent(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// SDL numbers the digit scancodes from 1 to 9 and puts 0 last, so both ends of the run and 0 get a
// row each. The keypad's Enter shares a Key with the main one.
TEST(SdlKeyTest, PhysicalKeysMapToKeys) {
    const std::pair<SDL_Scancode, Key> rows[] = {
        {SDL_SCANCODE_A, Key::A},
        {SDL_SCANCODE_Z, Key::Z},
        {SDL_SCANCODE_1, Key::Digit1},
        {SDL_SCANCODE_9, Key::Digit9},
        {SDL_SCANCODE_0, Key::Digit0},
        {SDL_SCANCODE_F1, Key::F1},
        {SDL_SCANCODE_F12, Key::F12},
        {SDL_SCANCODE_SPACE, Key::Space},
        {SDL_SCANCODE_KP_ENTER, Key::Enter},
        {SDL_SCANCODE_UP, Key::UpArrow},
        {SDL_SCANCODE_RALT, Key::RightAlt},
        {SDL_SCANCODE_KP_5, Key::Unknown},  // not a key of ours
    };
    for (const auto& [scancode, key] : rows) {
        EXPECT_EQ(keyFromScancode(scancode), key) << SDL_GetScancodeName(scancode);
    }
}

TEST_F(SdlInputTest, KeysIgnoreRepeats) {
    feed(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
    frame();
    EXPECT_TRUE(input.getKeyDown(Key::Space));
    // Fed while Space is held and before its release: the repeat must not show up as a second
    // press in this frame.
    feed(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE, 1));
    feed(keyEvent(SDL_KEYUP, SDL_SCANCODE_SPACE));
    frame();
    EXPECT_TRUE(input.getKeyUp(Key::Space));
    EXPECT_FALSE(input.getKeyDown(Key::Space));
}

TEST_F(SdlInputTest, MouseIsScaledToPixelsWithYUpAndTouchMiceAreDropped) {
    feed(mouseMotion(100, 50));
    frame();
    // The scale is 2 and y is turned over: x = 100 * 2 = 200, y = 600 - 50 * 2 = 500.
    EXPECT_EQ(input.mousePosition(), Vec2(200, 500));

    // The click lands where the button event says; it is finger 0.
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20));
    // SDL's right button becomes button 1. It adds no touch, as only the left button plays as a
    // finger.
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 20));
    frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(0).fingerId, InputSystem::kMouseFinger);
    EXPECT_EQ(input.getTouch(0).position, Vec2(20, 560));
    EXPECT_TRUE(input.getMouseButton(0) && input.getMouseButton(1));

    // What SDL makes of a touch for the mouse would count the contact twice.
    feed(mouseMotion(200, 200, SDL_TOUCH_MOUSEID));
    // Were this release let through, button 0 would go up and the pointer would jump to (400,
    // 200).
    feed(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 200, 200, SDL_TOUCH_MOUSEID));
    frame();
    EXPECT_EQ(input.mousePosition(), Vec2(20, 560));
    EXPECT_TRUE(input.getMouseButton(0));

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1.5f;
    // A flipped wheel reports the opposite sign, so 1.5 counts as -1.5. The axis takes a tenth of
    // that, -0.15.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    feed(wheel);
    frame();
    EXPECT_NEAR(input.getAxis("Mouse ScrollWheel"), -0.15f, 1e-6f);
}

TEST_F(SdlInputTest, FingersAreScaledToTheDrawableAndGetSmallIds) {
    feed(fingerEvent(SDL_FINGERDOWN, 1234, 0.25f, 0.25f));
    feed(fingerEvent(SDL_FINGERDOWN, 99, 0.5f, 1.0f));
    feed(fingerEvent(SDL_FINGERDOWN, 5, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));  // the mouse's copy
    frame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.getTouch(0).fingerId, 1);
    // x = 0.25 * 800 = 200 and y = (1 - 0.25) * 600 = 450. The second finger's y of 1.0 is the
    // bottom edge, hence 0.
    EXPECT_EQ(input.getTouch(0).position, Vec2(200, 450));
    EXPECT_EQ(input.getTouch(1).fingerId, 2);
    EXPECT_EQ(input.getTouch(1).position, Vec2(400, 0));

    // The up event's position counts; the freed id goes to the next new finger.
    feed(fingerEvent(SDL_FINGERMOTION, 1234, 0.3f, 0.25f));
    feed(fingerEvent(SDL_FINGERUP, 1234, 0.35f, 0.25f));
    feed(fingerEvent(SDL_FINGERMOTION, 4242, 0.1f, 0.1f));  // never went down
    frame();
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Ended);
    // From 0.25 to the 0.35 of the up event is 0.1 * 800 = 80 pixels. Stopping at the last motion
    // event would give only 40.
    EXPECT_NEAR(input.getTouch(0).deltaPosition.x, 80.0f, 1e-3f);
    // The ended touch is still listed for this frame, and the motion of the unknown finger 4242
    // has added none.
    EXPECT_EQ(input.touchCount(), 2);
    feed(fingerEvent(SDL_FINGERDOWN, 777, 0.0f, 0.0f));
    frame();
    ASSERT_EQ(input.touchCount(), 2);
    // Finger 99 keeps id 2 and moves to the front of the list; the new finger comes after it but
    // takes the freed id 1.
    EXPECT_EQ(input.getTouch(1).fingerId, 1);
}

// Pads through SDL's game-controller API, plugged in and out while running.
class SdlPadTest : public SdlInputTest {
  protected:
    // Runs once for the suite. The tests above build their events by hand and need no SDL_Init,
    // whereas virtual pads exist only inside a running controller subsystem.
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    // Polling also makes SDL update its joysticks, so attaching a pad, detaching it or setting an
    // axis reaches SdlInput only through a pump().
    void pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e) == 1) feed(e);
    }
    // Returns a device index, which can shift when pads come and go. Callers turn it into an
    // instance id at once, because that stays with the pad.
    static int attachPad() {
        const int index =
            SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        return index;
    }
    // SDL detaches by device index, so the current index is looked up from the instance id.
    static void detachPad(SDL_JoystickID id) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        }
    }
};

TEST_F(SdlPadTest, HotPluggedPadFeedsAxesAndTilt) {
    const SDL_JoystickID first = SDL_JoystickGetDeviceInstanceID(attachPad());
    pump();
    ASSERT_EQ(sdl.controllerCount(), 1);

    SDL_Joystick* stick = SDL_JoystickFromInstanceID(first);
    // SDL finds a joystick by instance id only while it is open, so this also shows that SdlInput
    // opened the pad during pump().
    ASSERT_NE(stick, nullptr);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    // SDL's stick y grows downward, so a negative value must come out as a positive Vertical.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32767);  // pushed up
    pump();
    frame();
    EXPECT_NEAR(input.getAxis("Horizontal"), 1.0f, 1e-4f);
    EXPECT_NEAR(input.getAxis("Vertical"), 1.0f, 1e-4f);

    // The accelerometer reads the push that holds the pad up: rolled right, x is negative.
    SDL_Event sensor{};
    sensor.type = SDL_CONTROLLERSENSORUPDATE;
    sensor.csensor.which = first;
    sensor.csensor.sensor = SDL_SENSOR_ACCEL;
    sensor.csensor.data[0] = -0.5f * SDL_STANDARD_GRAVITY;
    feed(sensor);
    // Q alone would give a tilt of -0.5, so the +0.5 read below can only come from the sensor. The
    // key stays down for the rest of the test.
    input.pushKey(Key::Q, true);
    frame();
    EXPECT_NEAR(input.acceleration().x, 0.5f, 1e-6f);

    // A second pad waits; pulling the first hands the input to it, from its own state.
    const SDL_JoystickID second = SDL_JoystickGetDeviceInstanceID(attachPad());
    pump();
    EXPECT_EQ(sdl.controllerCount(), 2);
    detachPad(first);
    pump();
    frame();
    EXPECT_EQ(sdl.controllerCount(), 1);
    // The second pad's stick was never moved. A value of 1 here would be left over from the first
    // pad.
    EXPECT_EQ(input.getAxis("Horizontal"), 0.0f);
    EXPECT_EQ(input.acceleration().x, -0.5f);  // no sensor now: Q again

    detachPad(second);
    pump();
    EXPECT_EQ(sdl.controllerCount(), 0);
}

}  // namespace
}  // namespace velmoro::engine
