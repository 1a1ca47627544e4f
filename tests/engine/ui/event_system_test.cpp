// Routing fingers to widgets: hit testing through overlapping panels and hidden parents,
// clicks, press and release handlers, the selected object, and "is this finger over a widget".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace velmoro::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::UiFixture;

// A HUD with a pedal and a button under a label, and a pause panel that covers the button.
class EventSystemTest : public UiFixture, public ::testing::Test {
  protected:
    // Later siblings lie over earlier ones: Label covers the middle of Play, and Pause, once
    // shown, covers all of it. The point (500, 200) is inside all three.
    EventSystemTest() {
        SceneObject& root = canvas();
        hud = &widget(root, "HUD", {{0, 0}, {1280, 720}});
        pedal(*hud, "Pedal", {{100, 100}, {300, 300}});
        play = &button(*hud, "Play", {{400, 100}, {600, 300}});
        widget(*hud, "Label", {{450, 150}, {550, 250}}).addComponent<Text>().text = "Play";
        pause = &panel(root, "Pause", {{350, 50}, {900, 400}});
        // Rects count from the parent's corner: Pause starts at (350, 50), so Resume lands at
        // (700, 150) to (850, 250) on screen, and (750, 200) presses it.
        resume = &button(*pause, "Resume", {{350, 100}, {500, 200}}, "Say", std::string("resume"));
        pause->setActive(false);
        frames();
    }
    // Asks the layout directly, with no finger and no frame. The refresh must come first, since
    // the caller has just shown or hidden panels. A null target reads as "nothing", whether the
    // point is empty or an image blocks it.
    std::string pressedAt(Vec2 point) {
        events->refreshLayout(world);
        SceneObject* target = events->pressTargetAt(point);
        return target != nullptr ? target->path() : "nothing";
    }

    SceneObject* hud = nullptr;
    Button* play = nullptr;
    SceneObject* pause = nullptr;
    Button* resume = nullptr;
};

TEST_F(EventSystemTest, ThePressGoesToTheTopmostActiveWidget) {
    struct Case {
        const char* what;
        bool isPauseShown;
        bool isHudShown;
        Vec2 point;
        const char* expected;
    };
    const Case cases[] = {
        {"a pedal", false, true, {200, 200}, "Canvas/HUD/Pedal"},
        {"a label that takes no touches lets the button beneath have it",
         false,
         true,
         {500, 200},
         "Canvas/HUD/Play"},
        {"empty screen", false, true, {1000, 600}, "nothing"},
        {"the pause panel's image blocks the button under it", true, true, {500, 200}, "nothing"},
        {"a button on the pause panel", true, true, {750, 200}, "Canvas/Pause/Resume"},
        {"outside the pause panel the HUD still answers",
         true,
         true,
         {200, 200},
         "Canvas/HUD/Pedal"},
        {"a hidden parent hides its widgets", false, false, {200, 200}, "nothing"},
    };
    // Both flags are set for each row, so no row depends on the one before it.
    for (const Case& c : cases) {
        pause->setActive(c.isPauseShown);
        hud->setActive(c.isHudShown);
        EXPECT_EQ(pressedAt(c.point), c.expected) << c.what;
    }
}

TEST_F(EventSystemTest, AClickNeedsTheFingerToGoDownAndUpOnAnInteractableButton) {
    // takeCalls also empties the record, so each later check sees only the calls made since the
    // last one.
    tap({500, 200});
    EXPECT_THAT(takeCalls(), ElementsAre("Ping"));
    EXPECT_EQ(events->currentSelectedObject(), &play->object())
        << "the button just clicked is selected";

    down({500, 200});
    EXPECT_EQ(play->state(), Button::State::Pressed);
    moveTo({1000, 600});
    EXPECT_EQ(play->state(), Button::State::Normal) << "pressed only while the finger is on it";
    // The press began on Play, but the finger lifts at (1000, 600), and a click needs both ends on
    // the button.
    up();
    EXPECT_THAT(takeCalls(), IsEmpty()) << "released elsewhere: no click";

    play->isInteractable = false;
    tap({500, 200});
    EXPECT_THAT(takeCalls(), IsEmpty());
    EXPECT_EQ(play->state(), Button::State::Disabled);
    EXPECT_EQ(play->stateColor(), play->colors.disabled);
}

TEST_F(EventSystemTest, WhileTheGameHasNoFocusTheWidgetsGetNoPresses) {
    world.notifyFocus(false);  // a full-screen ad covers the game
    tap({500, 200});
    EXPECT_THAT(takeCalls(), IsEmpty());
    world.notifyFocus(true);
    tap({500, 200});
    // Just one Ping: the tap made without focus is dropped, not kept for later.
    EXPECT_THAT(takeCalls(), ElementsAre("Ping"));
}

TEST_F(EventSystemTest, AHandlerBoundTwiceRunsOnce) {
    // button() has already bound Ping on the probe, so the same object and method are refused and
    // add returns false.
    EXPECT_FALSE(play->onClick.add(*probe, "Ping"));
    play->onClick.add(*probe, "Say", std::string("again"));  // another argument is another handler
    tap({500, 200});
    EXPECT_THAT(takeCalls(), ElementsAre("Ping", "Say:again"));
}

TEST_F(EventSystemTest, PressAndReleaseHandlersFollowTheFingerWhereverItGoes) {
    down({200, 200});
    EXPECT_THAT(takeCalls(), ElementsAre("Hold:true"));
    // Neither the ten frames nor the move off the pedal may add a second Hold:true or an early
    // Hold:false.
    frames(10);
    moveTo({1000, 600});
    EXPECT_THAT(takeCalls(), IsEmpty()) << "held while the finger stays down";
    up();
    EXPECT_THAT(takeCalls(), ElementsAre("Hold:false"));
}

TEST_F(EventSystemTest, TwoFingersWorkTwoWidgetsAtOnce) {
    down({200, 200}, 1);
    down({500, 200}, 2);
    up(2);
    up(1);
    // Each finger keeps its own target: the pedal answers when finger 1 goes down, Play only when
    // finger 2 lifts, and the pedal stays held until finger 1 lifts last.
    EXPECT_THAT(takeCalls(), ElementsAre("Hold:true", "Ping", "Hold:false"));
}

TEST_F(EventSystemTest, TellsWhetherAFingerIsOverAWidget) {
    down({200, 200}, 3);
    down({1000, 600}, 4);
    EXPECT_TRUE(events->isPointerOverWidget(3));
    // The HUD's rect covers (1000, 600) too, but a plain widget that takes no touches does not
    // count.
    EXPECT_FALSE(events->isPointerOverWidget(4));
    EXPECT_FALSE(events->isPointerOverWidget(5)) << "a finger that is not down";
    up(3);
    up(4);
    EXPECT_FALSE(events->isPointerOverWidget(3));
}

TEST_F(EventSystemTest, TheMousePointerHighlightsTheButtonUnderItButATouchScreenDoesNot) {
    input->pushPointerMove({500, 200});
    frames();
    EXPECT_EQ(play->state(), Button::State::Highlighted);
    EXPECT_TRUE(events->isPointerOverWidget()) << "the mouse over a widget with its button up";
    tap({200, 200}, 7);  // a touch-screen finger, which also moves the pointer
    input->pushPointerMove({500, 200});
    frames();
    // The pointer is back on the spot that highlighted Play above; the touch in between makes the
    // difference.
    EXPECT_EQ(play->state(), Button::State::Normal);
}

TEST_F(EventSystemTest, AHiddenButtonTakesNoClickEvenIfPressedBeforeHiding) {
    pause->setActive(true);
    frames();
    down({750, 200});
    pause->setActive(false);
    // The finger has not moved since it pressed Resume, so hiding the parent is what cancels the
    // click. Play ends at x = 600 and could not answer here.
    up();
    EXPECT_THAT(takeCalls(), IsEmpty());
}

}  // namespace
}  // namespace velmoro::engine
