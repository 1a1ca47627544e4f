// Widgets a finger drags: the scroll view (position, clamping, inertia, wheel, clipping), the
// steering wheel (axis value, limit, spring-back) and the slider.
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/math/scalar.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/steering_wheel.h"
#include "tests/engine/ui/ui_fixture.h"

namespace velmoro::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::UiFixture;

// A 400x200 list at (100, 300) holding twenty 50-unit buttons: 800 units to scroll.
class ScrollRectTest : public UiFixture, public ::testing::Test {
  protected:
    static constexpr float kViewportTop = 500.0f;
    static constexpr float kRange = 800.0f;

    ScrollRectTest() {
        SceneObject& list = panel(canvas(), "List", {{100, 300}, {500, 500}});
        scroll = &list.addComponent<ScrollRect>();
        SceneObject& content = world.createObject("Content", &list);
        auto& t = content.addComponent<RectTransform>();
        t.setAnchorMin({0, 1});
        t.setAnchorMax({1, 1});
        t.setPivot({0.5f, 1});
        t.setSize({0, 0});
        auto& grid = content.addComponent<GridLayoutGroup>();
        grid.cellSize = {400, 50};
        grid.constraintCount = 1;
        grid.isFittingHeight = true;
        for (int i = 0; i < 20; ++i)
            button(content, std::to_string(i), {}, "Say", std::to_string(i));
        scroll->content = &t;
        contentRect = &t;
        frames();
    }
    float contentTop() {
        events->refreshLayout(world);
        return contentRect->screenRect().max.y;
    }

    ScrollRect* scroll = nullptr;
    RectTransform* contentRect = nullptr;
};

TEST_F(ScrollRectTest, ThePositionIsClampedAndPlacesTheContent) {
    struct Case {
        float set;
        float expected;
    };
    const Case cases[] = {
        {1.0f, 1.0f},                         // the top
        {0.0f, 0.0f},                         // the bottom
        {0.25f, 0.25f},        {1.5f, 1.0f},  // past the top
        {-0.25f, 0.0f},                       // past the bottom
        {std::nanf(""), 1.0f},                // nonsense reads as the top
    };
    for (const Case& c : cases) {
        scroll->setVerticalNormalizedPosition(c.set);
        EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), c.expected) << c.set;
        EXPECT_FLOAT_EQ(contentTop(), kViewportTop + (1.0f - c.expected) * kRange) << c.set;
    }
}

TEST_F(ScrollRectTest, ADragScrollsWithoutClickingThenCoastsToAStop) {
    down({300, 420});  // on button 1
    for (int i = 1; i <= 15; ++i) moveTo({300, 420.0f + 20.0f * static_cast<float>(i)});
    // The first 20 pixels only lift the drag over its 10-unit threshold.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f - 280.0f / kRange, 1e-5f);
    up();
    EXPECT_THAT(takeCalls(), IsEmpty()) << "a drag is not a click";
    EXPECT_GT(scroll->velocity(), 0.0f);

    const float released = scroll->verticalNormalizedPosition();
    frames(600);
    EXPECT_LT(scroll->verticalNormalizedPosition(), released)
        << "it coasts on after the finger lifts";
    EXPECT_EQ(scroll->velocity(), 0.0f) << "and stops";
}

TEST_F(ScrollRectTest, AFlingStopsAtTheEnd) {
    scroll->setVerticalNormalizedPosition(0.05f);
    down({300, 320});
    moveTo({300, 340});
    moveTo({300, 540});
    up();
    frames(60);
    EXPECT_EQ(scroll->verticalNormalizedPosition(), 0.0f);
    EXPECT_EQ(scroll->velocity(), 0.0f);
}

TEST_F(ScrollRectTest, OnlyTheVisiblePartOfTheContentTakesTaps) {
    tap({300, 475});  // button 0, in view
    tap({300, 225});  // button 5 lies here, below the viewport that clips it
    EXPECT_THAT(takeCalls(), ElementsAre("Say:0"));
    scroll->setVerticalNormalizedPosition(1.0f - 250.0f / kRange);  // lift button 5 into view
    tap({300, 475});
    EXPECT_THAT(takeCalls(), ElementsAre("Say:5"));
}

TEST_F(ScrollRectTest, TheMouseWheelScrollsTheListUnderThePointer) {
    input->pushPointerMove({300, 400});
    input->pushScroll(-2.0f);  // towards the user: further down the list
    frames();
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(),
                    1.0f - 2.0f * scroll->scrollSensitivity / kRange);
}

// A wheel of radius 100 centred at (600, 300); the finger circles it at radius 90.
class SteeringWheelTest : public UiFixture, public ::testing::Test {
  protected:
    SteeringWheelTest() {
        wheel = &panel(canvas(), "Wheel", {{500, 200}, {700, 400}}).addComponent<SteeringWheel>();
        frames();
    }
    static Vec2 onCircle(float clockwiseDegrees) {
        const float radians = -clockwiseDegrees * kDegToRad;
        return {600.0f + 90.0f * std::cos(radians), 300.0f + 90.0f * std::sin(radians)};
    }
    // Puts a finger on the wheel and turns it by the sweep, 15 degrees a frame.
    void turn(float clockwiseDegrees) {
        down(onCircle(0.0f));
        const int steps = static_cast<int>(std::abs(clockwiseDegrees) / 15.0f);
        for (int i = 1; i <= steps; ++i)
            moveTo(onCircle(std::copysign(15.0f * static_cast<float>(i), clockwiseDegrees)));
    }

    SteeringWheel* wheel = nullptr;
};

TEST_F(SteeringWheelTest, TheAxisValueIsTheAngleOverTheMaximum) {
    struct Case {
        float sweep;
        float expected;
    };
    const Case cases[] = {
        {90.0f, 0.45f},    // a quarter turn right of the 200-degree maximum
        {-90.0f, -0.45f},  // a quarter turn left
        {270.0f, 1.0f},    // past the maximum: held at full right
    };
    for (const Case& c : cases) {
        turn(c.sweep);
        EXPECT_NEAR(wheel->value(), c.expected, 1e-4f) << c.sweep;
        EXPECT_NEAR(wheel->getComponent<RectTransform>()->rotation(), -wheel->angle(), 1e-4f)
            << "the image turns clockwise with the wheel";
        frames(120);
        EXPECT_NEAR(wheel->value(), c.expected, 1e-4f) << "held still while the finger stays";
        up();
        frames(120);
    }
}

TEST_F(SteeringWheelTest, LetGoItSpringsBackToStraight) {
    turn(270.0f);
    up();
    frames(29);  // half a second, counting the frame that saw the finger come up
    EXPECT_NEAR(wheel->angle(), 100.0f, 4.0f) << "back at 200 degrees a second";
    frames(60);
    EXPECT_EQ(wheel->value(), 0.0f);
}

TEST(SliderTest, KeepsItsValueInRangeAndDrivesItsFill) {
    struct Case {
        float set;
        bool isWhole;
        float expected;
    };
    const Case cases[] = {
        {250.0f, false, 250.0f},
        {1250.0f, false, 1000.0f},  // above the maximum
        {-5.0f, false, 0.0f},       // below the minimum
        {250.4f, true, 250.0f},     // whole numbers round
    };
    for (const Case& c : cases) {
        Slider slider;
        RectTransform fill;
        slider.fillRect = &fill;
        slider.setRange(0.0f, 1000.0f);
        slider.isWholeNumbers = c.isWhole;
        slider.setValue(c.set);
        EXPECT_FLOAT_EQ(slider.value(), c.expected) << c.set;
        slider.applyToRects();
        EXPECT_FLOAT_EQ(fill.anchorMax().x, c.expected / 1000.0f) << c.set;
    }
}

class SliderFingerTest : public UiFixture, public ::testing::Test {};

TEST_F(SliderFingerTest, AFingerSetsTheValueWhereItIs) {
    Slider& slider = panel(canvas(), "Bar", {{100, 100}, {300, 140}}).addComponent<Slider>();
    slider.setRange(0.0f, 1000.0f);
    frames();
    down({150, 120});
    EXPECT_FLOAT_EQ(slider.value(), 250.0f);
    moveTo({400, 120});
    EXPECT_FLOAT_EQ(slider.value(), 1000.0f) << "past the end: the maximum";
    slider.isInteractable = false;
    up();
    tap({150, 120});
    EXPECT_FLOAT_EQ(slider.value(), 1000.0f) << "not interactable: left alone";
}

}  // namespace
}  // namespace velmoro::engine
