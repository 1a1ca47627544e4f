// The real menu scene laid out at window sizes from 800 x 600 to 2560 x 1440: the garage's
// widgets never overlap, and the test banner at the top never covers a button while the level
// window or the quit panel has asked for it.
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "platform/device_simulator.h"
#include "tests/game/game_world_fixture.h"

namespace velmoro {
namespace {

// Checks the real menu scene for overlapping or hidden widgets at 49 window sizes, seven widths by
// seven heights, built once and shared by the tests. The fixture loads the scene, and layOut()
// then resizes the window and recomputes the layout without playing any frames. One test compares
// the garage's widgets pair by pair. The other opens a screen by script and compares its visible
// buttons with the place the banner would take.
const std::vector<engine::Vec2>& windowSizes() {
    static const std::vector<engine::Vec2> sizes = [] {
        std::vector<engine::Vec2> all;
        for (float w : {800.0f, 1024.0f, 1280.0f, 1366.0f, 1600.0f, 1920.0f, 2560.0f}) {
            for (float h : {600.0f, 720.0f, 768.0f, 900.0f, 1080.0f, 1200.0f, 1440.0f}) {
                all.push_back({w, h});
            }
        }
        return all;
    }();
    return sizes;
}

// Gives the corners in whole pixels, lower values first, for the failure messages.
std::string describe(const engine::UiRect& r) {
    return fmt::format("({:.0f},{:.0f})-({:.0f},{:.0f})", r.min.x, r.min.y, r.max.x, r.max.y);
}

class GarageLayoutTest : public ::testing::Test, public testing::GameWorldFixture {
  protected:
    // The frame after the load lets the scene's components start before a test looks at its
    // widgets.
    GarageLayoutTest() {
        loadScene(1);
        frames(1);
    }

    void layOut(engine::Vec2 size) {
        input->setScreenSize(size);
        events->refreshLayout(world);
    }
    // The object must have a RectTransform, as the result of the lookup is used without a check.
    engine::UiRect rectOf(const engine::SceneObject& o) const {
        return o.getComponent<engine::RectTransform>()->screenRect();
    }
    // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test goes
    // on.
    void run(std::string_view script) {
        const testing::ScriptResult result = runScript(script);
        ASSERT_EQ(result.exitCode, 0) << result.message;
    }
};

TEST_F(GarageLayoutTest, NoTwoGarageWidgetsOverlapAtAnySize) {
    // The garage's widgets: its direct children, the row of icons taken one by one, and the
    // drag area left out (it lies under everything on purpose).
    engine::SceneObject& garage = *world.findPath("Canvas/Garage");
    // Collected once, before any resizing. The pointers stay usable because layOut() only moves
    // the widgets.
    std::vector<engine::SceneObject*> widgets;
    for (engine::Transform* t : garage.transform().children()) {
        engine::SceneObject* child = &t->object();
        // Hidden widgets may share a place with visible ones, so only those active at the start
        // count.
        if (!child->activeSelf() || child->name() == "DragArea") continue;
        if (child->name() == "TopRight") {
            for (engine::Transform* icon : t->children()) {
                if (icon->object().activeSelf()) widgets.push_back(&icon->object());
            }
        } else {
            widgets.push_back(child);
        }
    }
    // Keeps the loops below from passing on an empty or nearly empty list if the scene's structure
    // changes.
    ASSERT_GE(widgets.size(), 12u);
    for (const engine::Vec2 size : windowSizes()) {
        layOut(size);
        for (std::size_t i = 0; i < widgets.size(); ++i) {
            const engine::UiRect a = rectOf(*widgets[i]);
            // Cutting a rectangle to the window leaves it unchanged only if it lies wholly inside.
            EXPECT_TRUE(a.intersect({{0, 0}, size}) == a)
                << widgets[i]->name() << " leaves the window at " << size.x << "x" << size.y;
            // Starting after i compares each pair once and never a widget with itself.
            for (std::size_t j = i + 1; j < widgets.size(); ++j) {
                const engine::UiRect b = rectOf(*widgets[j]);
                EXPECT_TRUE(a.intersect(b).isEmpty())
                    << widgets[i]->name() << " " << describe(a) << " overlaps "
                    << widgets[j]->name() << " " << describe(b) << " at " << size.x << "x"
                    << size.y;
            }
        }
    }
}

TEST_F(GarageLayoutTest, TheBannerCoversNoButtonWhileTheLevelWindowOrQuitPanelIsOpen) {
    const struct {
        const char* open;
        const char* close;
    } screens[] = {
        {"tap Canvas/Garage/Select", "tap Canvas/LevelWindow/Window/Back"},
        {"tap Canvas/Garage/TopRight/Quit\n+0.5 ad close", "tap Canvas/QuitPanel/Window/Stay"},
    };
    for (const auto& screen : screens) {
        // The expectation on the coins is there to let 0.3 s pass after the tap, so that the
        // screen is open before it is measured.
        run(std::string("+0.2 ") + screen.open + "\n+0.3 expect pref coins >= 0\n");
        for (const engine::Vec2 size : windowSizes()) {
            layOut(size);
            // The place is computed for each size, so the test does not depend on a banner being
            // on screen.
            const engine::UiRect banner =
                platform::bannerRect(platform::AdSize::Banner, platform::AdPosition::Top, size);
            for (engine::Button* button : world.findComponents<engine::Button>()) {
                const engine::SceneObject& o = button->object();
                const auto* rect = o.getComponent<engine::RectTransform>();
                // Buttons of closed screens stay in the world and are passed over, as are those
                // without a rectangle on the canvas.
                if (!o.activeInTree() || rect == nullptr) continue;
                // Only the part left by clipping counts. A level button scrolled out of the list
                // may lie under the banner's place without being visible there.
                const engine::UiRect seen = rect->screenRect().intersect(rect->clipRect());
                if (seen.isEmpty()) continue;
                EXPECT_TRUE(seen.intersect(banner).isEmpty())
                    << "the banner covers " << o.path() << " " << describe(seen) << " at "
                    << size.x << "x" << size.y << " after " << screen.open;
            }
        }
        // Returns to the garage, where the next row's tap has to find its button.
        run(std::string("+0.2 ") + screen.close + "\n");
    }
}

}  // namespace
}  // namespace velmoro
