// The keyboard's focus on widgets built in code: which panel is in front, what Enter, Escape
// and shortcuts press, and how the mouse hides the outline until a key brings it back.
#include <gtest/gtest.h>

#include "engine/ui/button_shortcut.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/focus_panel.h"
#include "tests/engine/ui/ui_fixture.h"

namespace velmoro::engine::testing {
namespace {

// A click handler that takes its own object away.
class Closer final : public Component {
  public:
    void Close() { world().destroy(object()); }
    static void describe(ClassBuilder<Closer>& c) { c.method("Close", &Closer::Close); }
};

class FocusNavigatorTest : public ::testing::Test, public UiFixture {
  protected:
    FocusNavigatorTest() {
        navigator = &world.addSubsystem(std::make_unique<FocusNavigator>());
        SceneObject& root = canvas();
        // A menu with two buttons side by side, and a dialog over it with one.
        menu = &widget(root, "Menu", {{0, 0}, {1280, 720}});
        menuPanel = &menu->addComponent<FocusPanel>();
        left = &button(*menu, "Left", {{100, 300}, {300, 400}}, "Say", std::string("left"));
        right = &button(*menu, "Right", {{900, 300}, {1100, 400}}, "Say", std::string("right"));
        dialog = &widget(root, "Dialog", {{0, 0}, {1280, 720}});
        dialog->addComponent<FocusPanel>().backButton =
            &button(*dialog, "Close", {{500, 100}, {700, 200}}, "Say", std::string("close"));
        dialog->setActive(false);
    }

    void press(Key key) {
        input->pushKey(key, true);
        input->pushKey(key, false);
        frames(2);
    }

    FocusNavigator* navigator = nullptr;
    SceneObject* menu = nullptr;
    FocusPanel* menuPanel = nullptr;
    Button* left = nullptr;
    Button* right = nullptr;
    SceneObject* dialog = nullptr;
};

TEST_F(FocusNavigatorTest, EnterPressesTheFocusedButtonOfTheFrontPanelAndEscapeItsBackButton) {
    menuPanel->backButton = left;
    frames();
    EXPECT_EQ(navigator->focused(), &left->object());  // the topmost, leftmost
    press(Key::RightArrow);
    press(Key::Enter);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"Say:right"});
    EXPECT_EQ(events->currentSelectedObject(), &right->object());

    dialog->setActive(true);
    frames();
    EXPECT_EQ(navigator->frontPanel(), dialog->getComponent<FocusPanel>());
    press(Key::Escape);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"Say:close"});
    // Back on the menu, the focus is where it was.
    dialog->setActive(false);
    frames();
    EXPECT_EQ(navigator->focused(), &right->object());
    press(Key::Escape);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"Say:left"});
}

TEST_F(FocusNavigatorTest, TheMouseHidesTheOutlineAndTheNextKeyOnlyBringsItBack) {
    input->pushPointerMove({10, 10});
    frames();
    EXPECT_TRUE(navigator->isOutlineShown());  // where the pointer first is says nothing
    input->pushPointerMove({600, 600});
    frames();
    EXPECT_FALSE(navigator->isOutlineShown());
    press(Key::RightArrow);
    EXPECT_TRUE(navigator->isOutlineShown());
    EXPECT_EQ(navigator->focused(), &left->object());
    press(Key::RightArrow);
    EXPECT_EQ(navigator->focused(), &right->object());
    tap({200, 350});
    EXPECT_FALSE(navigator->isOutlineShown());
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"Say:left"});
}

TEST_F(FocusNavigatorTest, ShortcutsClickOnlyWhileTheirPanelIsInFront) {
    right->object().addComponent<ButtonShortcut>().padButton = GamepadButton::Y;
    input->setGamepadConnected(true);
    const auto padY = [&] {
        input->pushGamepadButton(GamepadButton::Y, true);
        input->pushGamepadButton(GamepadButton::Y, false);
        frames(2);
    };
    padY();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"Say:right"});
    dialog->setActive(true);
    frames();
    padY();
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(FocusNavigatorTest, TheFrontPanelFollowsSortingOrdersAndAPanelClosedByItsOwnButton) {
    registry.add<Closer>("Closer");
    SceneObject& over = canvas("Over");
    Canvas& overCanvas = *over.getComponent<Canvas>();
    overCanvas.sortingOrder = -1;  // drawn under the menu's canvas
    SceneObject& popup = widget(over, "Popup", {{0, 0}, {1280, 720}});
    FocusPanel& popupPanel = popup.addComponent<FocusPanel>();
    button(popup, "Ok", {{500, 300}, {700, 400}})
        .onClick.add(popup.addComponent<Closer>(), "Close");
    frames();
    EXPECT_EQ(navigator->frontPanel(), menuPanel);
    overCanvas.sortingOrder = 1;
    frames();
    EXPECT_EQ(navigator->frontPanel(), &popupPanel);
    // The tap's click takes the popup away in the input phase: the menu is in front at once.
    tap({600, 350});
    EXPECT_EQ(navigator->frontPanel(), menuPanel);
}

TEST_F(FocusNavigatorTest, AHeldDirectionRepeatsButNotOneHeldBeforeThePanelCameToTheFront) {
    button(*menu, "Far", {{1150, 300}, {1250, 400}});
    frames();
    input->pushKey(Key::RightArrow, true);
    frames();
    EXPECT_EQ(navigator->focused(), &right->object());
    for (float t = 0; t < FocusNavigator::kRepeatDelay + 0.05f; t += kFrame) frames();
    EXPECT_EQ(navigator->focused()->name(), "Far");

    dialog->setActive(true);
    button(*dialog, "Other", {{900, 100}, {1100, 200}});
    frames();
    const SceneObject* first = navigator->focused();
    for (float t = 0; t < 1.0f; t += kFrame) frames();
    EXPECT_EQ(navigator->focused(), first);
}

}  // namespace
}  // namespace velmoro::engine::testing
