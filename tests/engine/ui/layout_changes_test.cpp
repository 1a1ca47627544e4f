// The layout kept between frames: after each way a widget tree changes, what the event system's
// layout holds is what a layout from scratch gives, and a frame with nothing new lays out nothing.
#include <functional>

#include <gtest/gtest.h>

#include "engine/ui/canvas_layout.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace velmoro::engine {
namespace {

// A canvas with a panel (text, two children, one hidden), a second panel, a scrolled grid of
// cells and a slider with its fill bar.
struct Tree : testing::UiFixture {
    // Members are built in the order they are declared, so a parent must stand above its children,
    // and the canvas gets its children in the order Panel, Other, List, Bar. The member named
    // panel hides the fixture's function of that name, hence this->UiFixture::panel.
    SceneObject& root = canvas();
    SceneObject& panel = this->UiFixture::panel(root, "Panel", {{100, 100}, {500, 400}});
    // Placed from Panel's corner at (100, 100), so it covers (110, 110) to (160, 160) on screen
    // and holds the first probe.
    SceneObject& child = this->UiFixture::panel(panel, "Child", {{10, 10}, {60, 60}});
    SceneObject& hidden = this->UiFixture::panel(panel, "Hidden", {{70, 10}, {120, 60}});
    SceneObject& other = this->UiFixture::panel(root, "Other", {{600, 100}, {800, 300}});
    SceneObject& list = this->UiFixture::panel(root, "List", {{900, 100}, {1200, 400}});
    SceneObject& content = widget(list, "Content", {});
    SceneObject& bar = this->UiFixture::panel(root, "Bar", {{100, 500}, {500, 540}});
    SceneObject& fill = this->UiFixture::panel(bar, "Fill", {});

    Tree() {
        panel.addComponent<Text>().text = "Hello";
        hidden.setActive(false);
        auto& scroll = list.addComponent<ScrollRect>();
        auto& rect = *content.getComponent<RectTransform>();
        // Content hangs from the list's top edge and grows downwards as the grid fits its height:
        // 12 cells in 3 columns make 4 rows of 80, so 320 units in a list 300 high, which leaves
        // 20 to scroll.
        rect.setAnchors({0, 1}, {1, 1});
        rect.setPivot({0.5f, 1});
        rect.setSize({0, 0});
        scroll.content = &rect;
        auto& grid = content.addComponent<GridLayoutGroup>();
        grid.cellSize = {80, 80};
        grid.constraintCount = 3;
        grid.isFittingHeight = true;
        for (int i = 0; i < 12; ++i) {
            this->UiFixture::panel(content, "Cell" + std::to_string(i), {});
        }
        auto& slider = bar.addComponent<Slider>();
        slider.setRange(0, 10);
        // With no size of its own the fill spans just its anchors, which the slider moves: value 7
        // in 0 to 10 puts the right one at 0.7.
        fill.getComponent<RectTransform>()->setSize({0, 0});
        slider.fillRect = fill.getComponent<RectTransform>();
        // The layout has to be settled here, because the pass count test takes its starting count
        // right after building a Tree.
        frames(2);
    }
    RectTransform& rectOf(SceneObject& o) { return *o.getComponent<RectTransform>(); }
};

// Points on the child, the other panel, the slider and the list. The pointer rests on the
// first: the event system hit-tests it every frame, and the layout keeps what it found there.
const Vec2 kProbes[] = {{130, 130}, {650, 150}, {300, 520}, {950, 150}};

// Checks the event system's layout against a new CanvasLayout over the same tree, which has no
// earlier result to reuse. The widgets, in order, and the hits at the probes have to agree.
void expectSameAsFromScratch(Tree& t) {
    const CanvasLayout& kept = t.events->refreshLayout(t.world);
    // Copied before the second layout runs over the same widgets, so that run cannot alter this
    // list.
    std::vector<LaidOutWidget> keptWidgets = kept.widgets();
    CanvasLayout scratch;
    scratch.update(t.world, t.input->screenSize());
    // With unequal sizes the loop could index past the end of the scratch list. ASSERT leaves only
    // this helper; the calling test goes on.
    ASSERT_EQ(keptWidgets.size(), scratch.widgets().size());
    for (std::size_t i = 0; i < keptWidgets.size(); ++i) {
        const LaidOutWidget& a = keptWidgets[i];
        const LaidOutWidget& b = scratch.widgets()[i];
        SCOPED_TRACE(b.object->name());
        EXPECT_EQ(a.object, b.object);
        EXPECT_EQ(a.screen, b.screen) << a.screen << " vs " << b.screen;
        EXPECT_EQ(a.clip, b.clip) << a.clip << " vs " << b.clip;
        EXPECT_EQ(a.pixelsPerUnit, b.pixelsPerUnit);
        EXPECT_EQ(a.pivot, b.pivot);
    }
    for (const Vec2 p : kProbes) {
        const LaidOutWidget* keptHit = kept.hitTest(p);
        const LaidOutWidget* scratchHit = scratch.hitTest(p);
        // The two layouts hold separate entries, so the objects are compared, not the entries; a
        // miss in both counts as equal.
        EXPECT_EQ(keptHit != nullptr ? keptHit->object : nullptr,
                  scratchHit != nullptr ? scratchHit->object : nullptr)
            << "hit at " << p.x << ", " << p.y;
    }
}

TEST(LayoutChangesTest, EachWayATreeChangesGivesWhatALayoutFromScratchGives) {
    struct Case {
        const char* what;
        std::function<void(Tree&)> change;
    };
    const Case cases[] = {
        {"move",
         [](Tree& t) {
             t.rectOf(t.child).setOffset({30, 40});
         }},
        {"resize",
         [](Tree& t) {
             t.rectOf(t.child).setSize({90, 20});
         }},
        {"pivot and anchors of a parent",
         [](Tree& t) {
             // Only the parent is touched, but Child is placed from it and has to follow.
             t.rectOf(t.panel).setPivot({1, 1});
             t.rectOf(t.panel).setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
         }},
        {"a parent scaled",
         [](Tree& t) {
             t.panel.transform().setLocalScale({2, 0.5f, 1});
         }},
        {"text", [](Tree& t) { t.panel.getComponent<Text>()->text = "A much longer greeting"; }},
        {"activated", [](Tree& t) { t.hidden.setActive(true); }},
        {"deactivated", [](Tree& t) { t.child.setActive(false); }},
        {"a grid cell hidden",
         [](Tree& t) { t.content.transform().child(4)->object().setActive(false); }},
        {"the grid disabled",
         [](Tree& t) { t.content.getComponent<GridLayoutGroup>()->setEnabled(false); }},
        {"canvas resized",
         [](Tree& t) {
             // No widget is touched here: the new size reaches the layout through the input alone.
             t.input->setScreenSize({1920, 1080});
         }},
        {"canvas rescaled",
         [](Tree& t) {
             t.root.getComponent<Canvas>()->referenceResolution = {640, 360};
         }},
        {"reparented", [](Tree& t) { t.child.transform().setParent(&t.other.transform(), false); }},
        {"sibling order", [](Tree& t) { t.other.transform().setSiblingIndex(0); }},
        {"instantiated", [](Tree& t) { t.world.instantiate(t.child, &t.other); }},
        {"destroyed", [](Tree& t) { t.world.destroy(t.panel); }},
        {"scrolled",
         [](Tree& t) { t.list.getComponent<ScrollRect>()->setVerticalNormalizedPosition(0.3f); }},
        {"slider value", [](Tree& t) { t.bar.getComponent<Slider>()->setValue(7); }},
        {"two changes in one frame",
         [](Tree& t) {
             // Fill and Other sit in separate branches, so neither change may hide the other.
             t.rectOf(t.fill).setSize({-4, -4});
             t.rectOf(t.other).setOffset({10, 10});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tree for each case keeps changes from adding up. The frame before the change gives
        // the layout a result, and a hit under the pointer, that the change must then replace.
        Tree t;
        t.input->pushPointerMove(kProbes[0]);
        t.frames();
        c.change(t);
        t.frames();
        expectSameAsFromScratch(t);
        // And once more, for what the first layout after the change left to hear.
        t.rectOf(t.other).setSize({150, 150});
        // Other serves for this second change because no case removes it, while "destroyed" takes
        // away Panel and its children.
        t.frames();
        expectSameAsFromScratch(t);
    }
}

// What takes touches is asked at every hit test: a widget that stops taking them is passed over
// at once, with no layout between.
TEST(LayoutChangesTest, AHitTestPassesOverAWidgetThatNoLongerTakesTouches) {
    Tree t;
    const CanvasLayout& layout = t.events->layout();
    const Vec2 onChild = kProbes[0];
    ASSERT_NE(layout.hitTest(onChild), nullptr);
    EXPECT_EQ(layout.hitTest(onChild)->object, &t.child);
    t.child.getComponent<UiImage>()->isRaycastTarget = false;
    ASSERT_NE(layout.hitTest(onChild), nullptr);
    EXPECT_EQ(layout.hitTest(onChild)->object, &t.panel) << "the panel beneath";
}

TEST(LayoutChangesTest, LaysOutNothingWithoutChangesAndOnlyTheChangedSubtreeAfterOne) {
    Tree t;
    const CanvasLayout& layout = t.events->layout();
    // Later counts are compared with this one, since building the tree has already used some
    // passes.
    const std::uint64_t settled = layout.passCount();
    t.frames(3);
    EXPECT_EQ(layout.passCount(), settled) << "nothing changed, nothing laid out";

    t.rectOf(t.child).setOffset({20, 20});
    t.bar.getComponent<Slider>()->setValue(3);
    t.frames();
    // Child and Fill have no children, and Panel and Bar keep their rects, so two widgets make two
    // passes.
    EXPECT_EQ(layout.passCount(), settled + 2) << "the moved child and the slider's fill alone";
    // Panel's corner at 100 plus the offset of 20 gives 120, and the 50-unit size carries it to
    // 170.
    EXPECT_EQ(t.rectOf(t.child).screenRect(), (UiRect{{120, 120}, {170, 170}}));

    t.rectOf(t.child).setRotation(45);
    t.frames();
    EXPECT_EQ(layout.passCount(), settled + 2) << "a turned image keeps its rect";
}

}  // namespace
}  // namespace velmoro::engine
