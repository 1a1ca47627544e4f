// InputSystem: key axes, keys and buttons per frame, touches from fingers and the mouse, tilt.
#include "engine/input/input_system.h"

#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace velmoro::engine {
namespace {

// One frame is 0.1 s, so a key axis moves 0.3 a frame.
constexpr float kFrame = 0.1f;

// "id phase x,y d(dx,dy)" for every touch of this frame, in order.
std::string describeTouches(const InputSystem& input) {
    static const char* const kPhases[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    std::string text;
    for (const Touch& t : input.touches()) {
        if (!text.empty()) text += "; ";
        text += fmt::format("{} {} {},{} d({},{})", t.fingerId, kPhases[static_cast<int>(t.phase)],
                            t.position.x, t.position.y, t.deltaPosition.x, t.deltaPosition.y);
    }
    return text;
}

class InputTest : public ::testing::Test {
  protected:
    InputTest() : input(world.addSubsystem(std::make_unique<InputSystem>())) {
        world.log().setEchoToStderr(false);
    }
    void frames(int count = 1) {
        for (int i = 0; i < count; ++i) world.frame(kFrame);
    }
    std::string touchesText() const { return describeTouches(input); }

    World world;
    InputSystem& input;
};

using Feed = std::function<void(InputSystem&)>;

TEST_F(InputTest, KeyAxesRiseFallAndSnapOnReversal) {
    struct Step {
        Feed feed;
        int frames;
    };
    const auto press = [](Key k) { return [k](InputSystem& in) { in.pushKey(k, true); }; };
    const auto release = [](Key k) { return [k](InputSystem& in) { in.pushKey(k, false); }; };
    const auto swap = [](Key from, Key to) {
        return [from, to](InputSystem& in) {
            in.pushKey(from, false);
            in.pushKey(to, true);
        };
    };
    struct Row {
        const char* what;
        std::vector<Step> steps;
        const char* axis;
        float expected;
    };
    const Row rows[] = {
        // Rises at 3 a second toward the key's value...
        {"rise", {{press(Key::D), 2}}, "Horizontal", 0.6f},
        // ...and stops there.
        {"rise to the top", {{press(Key::RightArrow), 5}}, "Horizontal", 1.0f},
        // Falls back at 3 a second once released.
        {"fall", {{press(Key::D), 4}, {release(Key::D), 1}}, "Horizontal", 0.7f},
        // The opposite key snaps to 0 first, then rises the other way.
        {"reversal", {{press(Key::D), 4}, {swap(Key::D, Key::A), 1}}, "Horizontal", -0.3f},
        // Both keys held cancel out: the value falls toward 0.
        {"both keys", {{press(Key::D), 2}, {press(Key::LeftArrow), 1}}, "Horizontal", 0.3f},
        // Arrows and WASD feed Vertical the same way.
        {"vertical", {{press(Key::W), 1}, {press(Key::UpArrow), 1}}, "Vertical", 0.6f},
        {"backward", {{press(Key::S), 2}}, "Vertical", -0.6f},
        // Shift with up or down aims Vertical at the light precision throttle, either way...
        {"crawl", {{press(Key::LeftShift), 1}, {press(Key::W), 5}}, "Vertical",
         InputSystem::kPrecisionThrottle},
        {"crawl back", {{press(Key::RightShift), 1}, {press(Key::DownArrow), 5}}, "Vertical",
         -InputSystem::kPrecisionThrottle},
        // ...and letting Shift go gives the full throttle again.
        {"shift let go", {{press(Key::LeftShift), 1}, {press(Key::W), 5}, {release(Key::LeftShift), 2}},
         "Vertical", InputSystem::kPrecisionThrottle + 0.6f},
        // Steering keeps its full lock under Shift.
        {"steer under shift", {{press(Key::LeftShift), 1}, {press(Key::D), 5}}, "Horizontal", 1.0f},
    };
    for (const Row& row : rows) {
        World w;
        InputSystem& in = w.addSubsystem(std::make_unique<InputSystem>());
        for (const Step& step : row.steps) {
            step.feed(in);
            for (int i = 0; i < step.frames; ++i) w.frame(kFrame);
        }
        EXPECT_NEAR(in.getAxis(row.axis), row.expected, 1e-5f) << row.what;
    }
}

TEST_F(InputTest, GamepadFeedsTheAxesBesideTheKeys) {
    input.setGamepadConnected(true);
    input.setGamepadAxis(GamepadAxis::LeftX, 0.1f);  // inside the dead zone
    input.setGamepadAxis(GamepadAxis::RightTrigger, 0.8f);
    input.setGamepadAxis(GamepadAxis::LeftTrigger, 0.3f);
    frames();
    EXPECT_EQ(input.getAxis("Horizontal"), 0.0f);
    EXPECT_NEAR(input.getAxis("Vertical"), 0.5f, 1e-6f);

    // The stronger of keys and pad wins; a full stick is 1 after the dead zone.
    input.setGamepadAxis(GamepadAxis::LeftX, -1.0f);
    input.pushKey(Key::D, true);
    frames();
    EXPECT_NEAR(input.getAxis("Horizontal"), -1.0f, 1e-6f);

    // Unplugging the pad drops its values.
    input.setGamepadConnected(false);
    frames();
    EXPECT_NEAR(input.getAxis("Horizontal"), 0.6f, 1e-5f);
    EXPECT_EQ(input.getAxis("Vertical"), 0.0f);
}

TEST_F(InputTest, KeysAndButtonsChangeOncePerFrame) {
    input.pushKey(Key::Space, true);
    frames();
    EXPECT_TRUE(input.getKey(Key::Space));
    EXPECT_TRUE(input.getKeyDown(Key::Space));
    EXPECT_FALSE(input.getKeyUp(Key::Space));
    frames();
    EXPECT_TRUE(input.getKey(Key::Space));
    EXPECT_FALSE(input.getKeyDown(Key::Space));
    input.pushKey(Key::Space, false);
    frames();
    EXPECT_FALSE(input.getKey(Key::Space));
    EXPECT_TRUE(input.getKeyUp(Key::Space));
    frames();
    EXPECT_FALSE(input.getKeyUp(Key::Space));

    // A tap between two frames is held for one frame, then released in the next.
    input.pushKey(Key::Space, true);
    input.pushKey(Key::Space, false);
    input.pushPointerButton(1, true);
    input.pushPointerButton(1, false);
    frames();
    EXPECT_TRUE(input.getKey(Key::Space) && input.getKeyDown(Key::Space));
    EXPECT_TRUE(input.getMouseButton(1) && input.getMouseButtonDown(1));
    frames();
    EXPECT_TRUE(!input.getKey(Key::Space) && input.getKeyUp(Key::Space));
    EXPECT_TRUE(!input.getMouseButton(1) && input.getMouseButtonUp(1));

    // Out-of-range buttons and unknown keys read as never pressed.
    input.pushPointerButton(7, true);
    input.pushKey(Key::Unknown, true);
    frames();
    EXPECT_FALSE(input.getMouseButton(7) || input.getMouseButton(-1));
    EXPECT_FALSE(input.getKey(Key::Unknown));
}

TEST_F(InputTest, MouseLeftButtonPlaysAsFingerZero) {
    const auto move = [](float x, float y) {
        return [x, y](InputSystem& in) { in.pushPointerMove({x, y}); };
    };
    const auto button = [](bool isDown) {
        return [isDown](InputSystem& in) { in.pushPointerButton(0, isDown); };
    };
    const auto both = [](Feed a, Feed b, Feed c = {}) {
        return [a, b, c](InputSystem& in) {
            a(in);
            b(in);
            if (c) c(in);
        };
    };
    const Feed nothing = [](InputSystem&) {};
    struct Row {
        const char* what;
        std::vector<Feed> frames;
        std::vector<std::string> expected;  // the touches after each frame
    };
    const Row rows[] = {
        {"down, move, rest, up",
         {both(move(10, 20), button(true)), move(15, 18), nothing, button(false), nothing},
         {"0 Began 10,20 d(0,0)", "0 Moved 15,18 d(5,-2)", "0 Stationary 15,18 d(0,0)",
          "0 Ended 15,18 d(0,0)", ""}},
        // A click between two frames still begins in one frame and ends in the next.
        {"down and up in one frame",
         {both(move(4, 4), button(true), button(false)), nothing, nothing},
         {"0 Began 4,4 d(0,0)", "0 Ended 4,4 d(0,0)", ""}},
        // Movement after the press in the same frame moves the new touch; it stays Began.
        {"down then move in one frame",
         {both(button(true), move(3, 0)), move(3, 0)},
         {"0 Began 3,0 d(3,0)", "0 Stationary 3,0 d(0,0)"}},
        // Up and down again in one frame: the end is seen, the new touch begins a frame later.
        {"up and down again in one frame",
         {button(true), both(button(false), button(true)), nothing, nothing},
         {"0 Began 0,0 d(0,0)", "0 Ended 0,0 d(0,0)", "0 Began 0,0 d(0,0)",
          "0 Stationary 0,0 d(0,0)"}},
        // Moving without the button makes no touch.
        {"hover", {move(8, 8)}, {""}},
    };
    for (const Row& row : rows) {
        World w;
        InputSystem& in = w.addSubsystem(std::make_unique<InputSystem>());
        std::vector<std::string> seen;
        for (const Feed& feed : row.frames) {
            feed(in);
            w.frame(kFrame);
            seen.push_back(describeTouches(in));
        }
        EXPECT_EQ(seen, row.expected) << row.what;
    }
}

TEST_F(InputTest, TouchesTrackMovementAndTheFirstPlaysThePointer) {
    input.pushFingerDown(5, {100, 100});
    input.pushFingerDown(6, {300, 100});
    frames();
    EXPECT_EQ(touchesText(), "5 Began 100,100 d(0,0); 6 Began 300,100 d(0,0)");
    EXPECT_TRUE(input.getMouseButtonDown(0));
    EXPECT_EQ(input.mousePosition(), Vec2(100, 100));

    // Several moves in one frame add up; only the first finger moves the pointer.
    input.pushFingerMove(5, {110, 100});
    input.pushFingerMove(5, {120, 95});
    input.pushFingerMove(6, {280, 100});
    frames();
    EXPECT_EQ(touchesText(), "5 Moved 120,95 d(20,-5); 6 Moved 280,100 d(-20,0)");
    EXPECT_NEAR(input.getAxis("Mouse X"), 2.0f, 1e-6f);
    EXPECT_NEAR(input.getAxis("Mouse Y"), -0.5f, 1e-6f);

    // A move to the same place is no movement; a cancel ends the touch as Canceled.
    input.pushFingerMove(5, {120, 95});
    input.pushFingerUp(6, true);
    frames();
    EXPECT_EQ(touchesText(), "5 Stationary 120,95 d(0,0); 6 Canceled 280,100 d(0,0)");
    EXPECT_EQ(input.getAxis("Mouse X"), 0.0f);

    input.pushFingerUp(5);
    frames();
    EXPECT_TRUE(input.getMouseButtonUp(0));
    frames();
    EXPECT_EQ(input.touchCount(), 0);

    // A quick tap between two frames begins in one frame and ends in the next.
    input.pushFingerDown(7, {5, 5});
    input.pushFingerMove(7, {6, 5});
    input.pushFingerUp(7);
    frames();
    EXPECT_EQ(touchesText(), "7 Began 6,5 d(1,0)");
    frames();
    EXPECT_EQ(touchesText(), "7 Ended 6,5 d(0,0)");
    frames();
    EXPECT_EQ(input.touchCount(), 0);
    // Reading past the end gives an empty, canceled touch instead of failing.
    EXPECT_EQ(input.getTouch(3).fingerId, -1);
    EXPECT_EQ(input.getTouch(-1).phase, TouchPhase::Canceled);
}

TEST_F(InputTest, PointerAxesCoverOneFrame) {
    input.pushPointerMove({50, 50});
    frames();
    input.pushPointerMove({60, 40});
    input.pushPointerMove({70, 45});
    input.pushScroll(2.0f);
    frames();
    EXPECT_NEAR(input.getAxis("Mouse X"), 2.0f, 1e-6f);
    EXPECT_NEAR(input.getAxis("Mouse Y"), -0.5f, 1e-6f);
    EXPECT_NEAR(input.getAxis("Mouse ScrollWheel"), 0.2f, 1e-6f);
    frames();
    EXPECT_EQ(input.getAxis("Mouse X"), 0.0f);
    EXPECT_EQ(input.getAxis("Mouse ScrollWheel"), 0.0f);
    EXPECT_EQ(input.getAxis("Fire1"), 0.0f);
}

TEST_F(InputTest, TiltComesFromHoldThenSensorThenKeys) {
    struct Row {
        const char* what;
        std::optional<float> sensor;  // nothing: no pad
        std::optional<float> device;  // the device's own sensor; nothing: none
        const std::vector<Key> keys;
        std::optional<float> held;
        float expected;
    };
    const Row rows[] = {
        {"nothing", std::nullopt, std::nullopt, {}, std::nullopt, 0.0f},
        {"E tilts right", std::nullopt, std::nullopt, {Key::E}, std::nullopt, 0.5f},
        {"Q tilts left", std::nullopt, std::nullopt, {Key::Q}, std::nullopt, -0.5f},
        {"Q and E cancel", std::nullopt, std::nullopt, {Key::Q, Key::E}, std::nullopt, 0.0f},
        // A pad's sensor wins over the keys.
        {"sensor over keys", 0.25f, std::nullopt, {Key::E}, std::nullopt, 0.25f},
        // The phone's own sensor wins over a pad's.
        {"device over pad", 0.25f, -0.125f, {Key::E}, std::nullopt, -0.125f},
        // A script's hold wins over everything.
        {"hold over sensor", 0.25f, -0.125f, {Key::E}, -0.75f, -0.75f},
    };
    for (const Row& row : rows) {
        World w;
        InputSystem& in = w.addSubsystem(std::make_unique<InputSystem>());
        if (row.sensor) {
            in.setGamepadConnected(true);
            in.setGamepadTilt(row.sensor);
        }
        if (row.device) in.setDeviceTilt(row.device);
        for (Key k : row.keys) in.pushKey(k, true);
        if (row.held) in.holdTilt(row.held);
        w.frame(kFrame);
        EXPECT_EQ(in.acceleration(), Vec3(row.expected, 0, 0)) << row.what;
    }
}

TEST_F(InputTest, HeldAxesOverrideUntilLetGoAndWaitForTheFrame) {
    input.pushKey(Key::D, true);
    frames();
    input.holdAxis("Horizontal", -0.5f);
    input.holdAxis("Custom", 2.0f);
    EXPECT_NEAR(input.getAxis("Horizontal"), 0.3f, 1e-6f);  // not before the input phase
    frames(3);
    EXPECT_EQ(input.getAxis("Horizontal"), -0.5f);
    EXPECT_EQ(input.getAxis("Custom"), 2.0f);
    input.holdAxis("Horizontal", std::nullopt);
    frames();
    EXPECT_NEAR(input.getAxis("Horizontal"), 1.0f, 1e-6f);
}

TEST(KeyNameTest, NamesReadBack) {
    const std::pair<const char*, std::optional<Key>> rows[] = {
        {"Space", Key::Space},
        {"A", Key::A},
        {"0", Key::Digit0},
        {"F12", Key::F12},
        {"LeftArrow", Key::LeftArrow},
        {"space", std::nullopt},  // names are exact
        {"Unknown", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [name, key] : rows) {
        EXPECT_EQ(keyFromName(name), key) << name;
        if (key) {
            EXPECT_EQ(keyName(*key), name);
        }
    }
}

}  // namespace
}  // namespace velmoro::engine
