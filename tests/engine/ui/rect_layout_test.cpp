// Rect layout: anchors, pivot, size and offset; canvas scaling; the layout pass's rects, scales,
// grids and draw order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/canvas_layout.h"
#include "engine/ui/grid_layout_group.h"
#include "tests/engine/ui/ui_fixture.h"

namespace velmoro::engine {
namespace {

using testing::UiFixture;

void expectRect(const UiRect& actual, const UiRect& expected) {
    EXPECT_NEAR(actual.min.x, expected.min.x, 1e-3f) << actual << " vs " << expected;
    EXPECT_NEAR(actual.min.y, expected.min.y, 1e-3f) << actual << " vs " << expected;
    EXPECT_NEAR(actual.max.x, expected.max.x, 1e-3f) << actual << " vs " << expected;
    EXPECT_NEAR(actual.max.y, expected.max.y, 1e-3f) << actual << " vs " << expected;
}

TEST(RectTransformTest, PlacesTheRectFromAnchorsPivotSizeAndOffset) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, size, offset;
        UiRect parent;
        UiRect expected;
    };
    const UiRect parent{{0, 0}, {400, 200}};
    const Case cases[] = {
        // A box centred on the parent.
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {0, 0},
         parent,
         {{150, 75}, {250, 125}}},
        // Stretched anchors with no size fill the parent.
        {"fill", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, parent, parent},
        // A negative size insets a stretched rect on both sides.
        {"inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, parent, {{10, 10}, {390, 190}}},
        // Pinned to the top-right corner by its own top-right pivot, 10 units in.
        {"corner", {1, 1}, {1, 1}, {1, 1}, {80, 40}, {-10, -10}, parent, {{310, 150}, {390, 190}}},
        // A bar along the bottom: stretched in x only, lifted by the offset.
        {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 5}, parent, {{0, 5}, {400, 35}}},
        // The parent's own position carries over.
        {"moved parent",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {0, 0},
         {{100, 50}, {500, 250}},
         {{250, 125}, {350, 175}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RectTransform t;
        t.setAnchorMin(c.anchorMin);
        t.setAnchorMax(c.anchorMax);
        t.setPivot(c.pivot);
        t.setSize(c.size);
        t.setOffset(c.offset);
        expectRect(t.localRect(c.parent), c.expected);
    }
}

TEST(CanvasTest, ScalesFromTheReferenceResolutionByWidthHeightABlendOrToFit) {
    struct Case {
        Vec2 screen;
        float match;
        float expected;
        bool isExpanding = false;
    };
    const Case cases[] = {
        {{1280, 720}, 0.0f, 1.0f},                               // the reference itself
        {{2560, 1440}, 0.5f, 2.0f},                              // twice the size every way
        {{1920, 1080}, 1.0f, 1.5f},                              // same shape, matched by height
        {{1024, 768}, 0.0f, 0.8f},                               // 4:3 matched by width
        {{1024, 768}, 1.0f, 768.0f / 720.0f},                    // 4:3 matched by height
        {{1024, 768}, 0.5f, std::sqrt(0.8f * 768.0f / 720.0f)},  // halfway: the geometric mean
        {{0, 0}, 0.0f, 1.0f},                                    // no screen yet
        // Expanding: the smaller ratio, whatever the match, so 1280 x 720 units always fit.
        {{800, 600}, 0.5f, 0.625f, true},
        {{800, 1440}, 0.5f, 0.625f, true},
        {{2560, 600}, 0.0f, 600.0f / 720.0f, true},
        {{0, 0}, 0.5f, 1.0f, true},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        canvas.matchWidthOrHeight = c.match;
        canvas.isExpanding = c.isExpanding;
        EXPECT_NEAR(canvas.scaleFactor(c.screen), c.expected, 1e-4f)
            << c.screen.x << "x" << c.screen.y;
    }
}

class LayoutTest : public UiFixture, public ::testing::Test {
  protected:
    const CanvasLayout& layout() { return events->refreshLayout(world); }
    std::vector<std::string> drawOrder() {
        std::vector<std::string> names;
        for (const LaidOutWidget& w : layout().widgets()) names.push_back(w.object->name());
        return names;
    }
};

TEST_F(LayoutTest, CanvasUnitsBecomeScreenPixelsThroughScaleAndNesting) {
    input->setScreenSize({2560, 1440});  // canvas scale 2
    SceneObject& canvas = this->canvas();
    SceneObject& corner = widget(canvas, "Corner", {});
    auto& t = *corner.getComponent<RectTransform>();
    t.setAnchors(Vec2(1.0f), Vec2(1.0f));
    t.setPivot(Vec2(1.0f));
    t.setSize({200, 100});
    t.setOffset({-20, -20});
    SceneObject& grown = widget(corner, "Grown", {{0, 0}, {50, 50}});
    grown.transform().setLocalScale({2, 2, 1});  // about its bottom-left pivot
    SceneObject& inner = widget(grown, "Inner", {{10, 10}, {20, 20}});

    layout();
    // Corner: 200x100 units ending 20 units from the top-right of the 1280x720 canvas.
    expectRect(corner.getComponent<RectTransform>()->screenRect(), {{2120, 1200}, {2520, 1400}});
    // Grown doubles about its pivot at the corner's bottom left, and so does its child.
    expectRect(grown.getComponent<RectTransform>()->screenRect(), {{2120, 1200}, {2320, 1400}});
    expectRect(inner.getComponent<RectTransform>()->screenRect(), {{2160, 1240}, {2200, 1280}});
    EXPECT_EQ(inner.getComponent<RectTransform>()->pixelsPerUnit(), Vec2(4.0f));
}

TEST_F(LayoutTest, DrawsByCanvasOrderThenHierarchyAndSkipsHiddenSubtrees) {
    SceneObject& front = canvas("Front");
    front.getComponent<Canvas>()->sortingOrder = 1;
    panel(front, "FrontPanel", {{0, 0}, {10, 10}});
    SceneObject& back = canvas("Back");
    SceneObject& a = panel(back, "A", {{0, 0}, {10, 10}});
    panel(a, "A1", {{0, 0}, {10, 10}});
    SceneObject& hidden = panel(a, "Hidden", {{0, 0}, {10, 10}});
    panel(hidden, "UnderHidden", {{0, 0}, {10, 10}});
    panel(back, "B", {{0, 0}, {10, 10}});
    hidden.setActive(false);

    EXPECT_THAT(drawOrder(), ::testing::ElementsAre("Back", "A", "A1", "B", "Front", "FrontPanel"));
    EXPECT_FALSE(layout().isCurrent(*hidden.getComponent<RectTransform>()));
    EXPECT_TRUE(layout().isCurrent(*a.getComponent<RectTransform>()));
}

TEST_F(LayoutTest, GridPlacesActiveChildrenRowByRowAndFitsItsHeight) {
    SceneObject& canvas = this->canvas();
    SceneObject& grid = widget(canvas, "Grid", {});
    auto& t = *grid.getComponent<RectTransform>();
    t.setAnchorMin({0, 1});
    t.setAnchorMax({0, 1});
    t.setPivot({0, 1});  // hangs from the canvas's top-left corner
    t.setSize({340, 0});
    auto& g = grid.addComponent<GridLayoutGroup>();
    g.cellSize = {100, 50};
    g.spacing = {10, 20};
    g.padding = {5, 5, 8, 8};
    g.isFittingHeight = true;
    std::vector<SceneObject*> cells;
    for (int i = 0; i < 8; ++i) cells.push_back(&panel(grid, std::to_string(i), {{0, 0}, {1, 1}}));
    cells[1]->setActive(false);  // takes no cell

    layout();
    // Three columns fit in 340 - 10 of padding; seven active cells make three rows.
    expectRect(t.screenRect(), {{0, 720 - (8 + 3 * 50 + 2 * 20 + 8)}, {340, 720}});
    const auto cell = [&](int child) {
        return cells[child]->getComponent<RectTransform>()->screenRect();
    };
    expectRect(cell(0), {{5, 720 - 8 - 50}, {105, 720 - 8}});
    expectRect(cell(2), {{115, 720 - 8 - 50}, {215, 720 - 8}});  // second cell: child 1 is hidden
    expectRect(cell(4), {{5, 720 - 8 - 120}, {105, 720 - 8 - 70}});  // fourth cell starts row two
    expectRect(cell(7), {{5, 720 - 8 - 190}, {105, 720 - 8 - 140}});
}

}  // namespace
}  // namespace velmoro::engine
