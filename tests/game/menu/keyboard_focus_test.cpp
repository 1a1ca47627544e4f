// The keyboard's focus on the game's own screens: where each arrow key takes it from each
// button of the garage, the level list and the level-complete panel.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/focus_navigator.h"
#include "engine/ui/scroll_rect.h"
#include "tests/game/game_world_fixture.h"

namespace velmoro::testing {
namespace {

using engine::FocusDirection;
using engine::Key;

struct Move {
    const char* from;
    FocusDirection direction;
    const char* to;  // the same as from: nothing lies that way
};

class KeyboardFocusTest : public ::testing::Test {
  protected:
    engine::FocusNavigator& focus() { return *w.world.subsystem<engine::FocusNavigator>(); }

    engine::SceneObject* object(const std::string& path) {
        engine::SceneObject* found = w.world.findPath(path);
        EXPECT_NE(found, nullptr) << path;
        return found;
    }

    void press(Key key) {
        w.input->pushKey(key, true);
        w.input->pushKey(key, false);
        w.frames(2);
    }

    std::string focusedPath() {
        engine::SceneObject* focused = focus().focused();
        return focused != nullptr ? focused->path() : "(none)";
    }

    void checkMoves(const std::string& prefix, const std::vector<Move>& moves) {
        for (const Move& m : moves) {
            focus().focus(object(prefix + m.from));
            w.frames(1);
            ASSERT_EQ(focusedPath(), object(prefix + m.from)->path());
            press(keyOf(m.direction));
            EXPECT_EQ(focusedPath(), object(prefix + m.to)->path())
                << "from " << m.from << " going " << static_cast<int>(m.direction);
        }
    }

    static Key keyOf(FocusDirection d) {
        switch (d) {
            case FocusDirection::Up:
                return Key::UpArrow;
            case FocusDirection::Down:
                return Key::DownArrow;
            case FocusDirection::Left:
                return Key::LeftArrow;
            case FocusDirection::Right:
                break;
        }
        return Key::RightArrow;
    }

    GameWorldFixture w;
};

using D = FocusDirection;

TEST_F(KeyboardFocusTest, TheGarageOpensOnSelectAndEachArrowFindsTheNearestButtonThatWay) {
    w.loadScene(1);
    w.frames(2);
    EXPECT_EQ(focusedPath(), "Canvas/Garage/Select");
    checkMoves("Canvas/Garage/",
               {
                   {"Select", D::Up, "PaintBar/Paint3"},  // the paint above it
                   {"Select", D::Right, "FreeCoins"},     // level with it, far off
                   {"Select", D::Down, "Select"},         // nothing below
                   {"PaintBar/Paint0", D::Right, "PaintBar/Paint1"},
                   {"PaintBar/Paint0", D::Left,
                    "DailyGift"},  // nothing level with it: the nearest that way
                   {"PaintBar/Paint0", D::Down, "Select"},  // just beside it, not level with it
                   {"PaintBar/Paint0", D::Up, "DailyGift"},
                   {"PaintBar/Paint7", D::Right, "FreeCoins"},
                   {"FreeCoins", D::Up, "Next"},
                   {"FreeCoins", D::Left, "Select"},
                   {"Next", D::Up, "TopRight/Quit"},
                   {"Next", D::Down, "FreeCoins"},
                   {"TopRight/Quit", D::Left, "TopRight/Music"},
                   {"TopRight/Quit", D::Right, "TopRight/Quit"},  // the screen's edge
                   {"TopRight/Calendar", D::Left, "TopRight/Settings"},
        {"TopRight/Settings", D::Left, "DailyGift"},
        {"PaintBar/Paint3", D::Up, "TopRight/Settings"},  // the one over it
                   {"DailyGift", D::Down, "PaintBar/Paint0"},
               });
}

TEST_F(KeyboardFocusTest, TheLevelGridMovesByRowAndColumnAndScrollsToKeepTheFocusInSight) {
    w.prefs.setInt("levels", 24);
    w.loadScene(1);
    w.frames(2);
    object("DailyRewards/Window")->setActive(false);  // it opens by itself once a level is done
    w.frames(1);
    press(Key::Enter);
    // The list opens on the newest playable level, scrolled down to it.
    EXPECT_EQ(focusedPath(), "Canvas/LevelWindow/Window/Scroll/Levels/24");
    auto* scroll = object("Canvas/LevelWindow/Window/Scroll")->getComponent<engine::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    checkMoves("Canvas/LevelWindow/Window/",
               {
                   {"Scroll/Levels/24", D::Up, "Scroll/Levels/19"},
                   {"Scroll/Levels/24", D::Left, "Scroll/Levels/23"},
                   {"Scroll/Levels/24", D::Right, "Scroll/Levels/24"},  // the end of the list
                   {"Scroll/Levels/24", D::Down, "Scroll/Levels/24"},
                   {"Scroll/Levels/4", D::Left, "Scroll/Levels/3"},
                   {"Scroll/Levels/4", D::Right, "Scroll/Levels/4"},  // a row ends, no wrapping
                   {"Scroll/Levels/4", D::Down, "Scroll/Levels/9"},
                   {"Scroll/Levels/5", D::Up, "Scroll/Levels/0"},
                   {"Scroll/Levels/5", D::Left, "Back"},
               });
    // Down the grid from its first row to the last playable one and back: the view follows.
    focus().focus(object("Canvas/LevelWindow/Window/Scroll/Levels/0"));
    w.frames(1);
    const float atTop = scroll->verticalNormalizedPosition();
    for (int row = 0; row < 4; ++row) press(Key::DownArrow);
    EXPECT_EQ(focusedPath(), "Canvas/LevelWindow/Window/Scroll/Levels/20");
    EXPECT_LT(scroll->verticalNormalizedPosition(), atTop);
    for (int row = 0; row < 4; ++row) press(Key::UpArrow);
    EXPECT_EQ(focusedPath(), "Canvas/LevelWindow/Window/Scroll/Levels/0");
    EXPECT_GT(scroll->verticalNormalizedPosition(), 0.9f);
}

TEST_F(KeyboardFocusTest, TheCompletePanelOpensOnContinue) {
    MainMenu::_current_level = 1;
    w.loadScene(2);
    w.frames(2);
    object("HUD")->setActive(false);
    object("Panels/CompletePanel")->setActive(true);
    w.frames(1);
    EXPECT_EQ(focusedPath(), "Panels/CompletePanel/Window/Continue");
    checkMoves("Panels/CompletePanel/Window/",
               {
                   {"Continue", D::Left, "Home"},
                   {"Continue", D::Right, "Continue"},
                   {"Continue", D::Up, "DoubleReward"},
                   {"Home", D::Left, "Restart"},
                   {"Home", D::Right, "Continue"},
                   {"Restart", D::Left, "Restart"},
                   {"Restart", D::Up, "DoubleReward"},
                   {"DoubleReward", D::Down, "Home"},  // the middle one, right under it
               });
}

}  // namespace
}  // namespace velmoro::testing
