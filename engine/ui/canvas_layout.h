// CanvasLayout: places each widget of every active canvas on screen, in draw order, and
// answers which widget a point on screen touches. It keeps its result and lays out again only
// what changed since: everything when the screen size, a canvas's scaling or the tree's shape
// (objects, parents, active flags, enabled components) changed, otherwise only the subtrees
// whose RectTransform counted a change (a subtree inside a scroll view from the outermost
// scroll view, whose position the content's depends on).
//
// Draw order: canvases by sorting order, then hierarchy order; within a canvas, an object
// before its children and children in sibling order. An inactive object hides its subtree.
// A scroll view's viewport clips everything inside it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math/vector.h"
#include "engine/ui/ui_rect.h"

namespace velmoro::engine {

class World;
class SceneObject;
class Canvas;
class RectTransform;
class UiImage;
class Text;
class Button;
class GridLayoutGroup;
class ScrollRect;

struct LaidOutWidget {
    static constexpr std::size_t kNoParent = ~std::size_t{0};

    SceneObject* object = nullptr;
    RectTransform* rect = nullptr;  // null for an object without one (it fills its parent)
    UiImage* image = nullptr;       // the object's first of each, enabled or not
    Text* text = nullptr;
    Button* button = nullptr;
    UiRect screen;                   // pixels
    UiRect clip;                     // where it may draw and be touched
    Vec2 pixelsPerUnit{1.0f};        // screen pixels per local unit
    Vec2 pivot{0.0f};                // pixels
    std::size_t parent = kNoParent;  // index in the list of the widget above (none: a canvas)
    std::size_t subtreeEnd = 0;      // index in the list past this widget's last descendant
    bool hasGroup = false;           // a CanvasGroup on the object, enabled or not

    bool isVisible() const { return !screen.intersect(clip).isEmpty(); }
    // An enabled image or text of it takes touches.
    bool isTouchTarget() const;
};

class CanvasLayout {
  public:
    // The screen laid out when the given size is not a positive one (headless runs).
    static constexpr Vec2 kFallbackScreen{1280.0f, 720.0f};

    // Brings the layout of every canvas active in the tree up to date for a screen of this size
    // (pixels), and records each widget's rect in its RectTransform.
    void update(World& world, Vec2 screenPixels);
    // How many subtrees (a whole pass counts as one) the updates have laid out so far.
    std::uint64_t passCount() const { return passCount_; }

    const std::vector<LaidOutWidget>& widgets() const { return widgets_; }
    Vec2 screenSize() const { return screen_; }
    // True when rect holds this pass's results (it was laid out by the latest update).
    bool isCurrent(const RectTransform& rect) const;
    // The topmost touch target whose rect and clip hold point, or null.
    const LaidOutWidget* hitTest(Vec2 point) const;

  private:
    struct ScrollState {
        ScrollRect* scroll;
        const RectTransform* content;
        const SceneObject* viewport;
        std::optional<UiRect> viewportScreen;
        std::size_t ownerIndex;  // the scroll view's widget
    };
    // Local units to pixels: p * scale + offset.
    struct Affine {
        Vec2 scale{1.0f};
        Vec2 offset{0.0f};

        Vec2 apply(Vec2 p) const { return p * scale + offset; }
        UiRect apply(const UiRect& r) const;
        std::optional<UiRect> invert(const UiRect& r) const;
        // This map after a scaling by s about point p of its own input space.
        Affine scaledAbout(Vec2 p, Vec2 s) const {
            return {scale * s, (p - p * s) * scale + offset};
        }
    };
    // What laying a widget out again takes, beside each widget of the list.
    struct NodeInput {
        UiRect parentLocal;
        std::optional<UiRect> cell;
        Affine parentMap;
        bool isCanvasRoot = false;
        std::size_t restartAt = 0;     // the widget a layout of this one starts from
        std::uint64_t changeSeen = 0;  // its RectTransform's change count when laid out
    };
    struct PlacedCanvas {
        const Canvas* canvas;
        float scale;
        int sortingOrder;
        // What the scale was worked out from, so that an unchanged canvas is not asked again.
        Vec2 referenceResolution;
        float matchWidthOrHeight;
        bool isExpanding;
    };

    void layoutAll(World& world);
    // Lays the subtree of widget `index` out again in place; false when its size changed.
    bool layoutSubtree(std::size_t index);
    bool isCanvasScalingSame() const;
    void layoutCanvas(SceneObject& object, const Canvas& canvas);
    void layoutNode(SceneObject& object, const UiRect& parentLocal,
                    const std::optional<UiRect>& cell, const Affine& parentMap, const UiRect& clip,
                    bool isCanvasRoot, std::size_t parent);
    void layoutChildren(SceneObject& object, const GridLayoutGroup* grid, const UiRect& local,
                        const Affine& map, const UiRect& clip, std::size_t index);

    std::vector<LaidOutWidget> widgets_;
    std::vector<NodeInput> inputs_;     // beside widgets_
    std::vector<ScrollState> scrolls_;  // scroll views above the node being laid out
    std::vector<PlacedCanvas> canvases_;
    std::size_t base_ = 0;  // index in the full list of the subtree being laid out
    Vec2 screen_{0.0f};
    const World* world_ = nullptr;
    std::uint64_t hierarchySeen_ = 0;
    std::uint64_t changesSeen_ = 0;
    std::uint64_t stamp_ = 0;
    std::uint64_t passCount_ = 0;
    // The last point hit-tested, the pass then, and the widgets whose rects hold it, topmost
    // first.
    mutable Vec2 hitPoint_{0.0f};
    mutable std::uint64_t hitPass_ = ~std::uint64_t{0};
    mutable std::vector<std::size_t> widgetsAtHitPoint_;
};

}  // namespace velmoro::engine
