// CanvasLayout: one pass over every active canvas that places each widget on screen, in draw
// order, and answers which widget a point on screen touches.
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
    SceneObject* object = nullptr;
    RectTransform* rect = nullptr;  // null for an object without one (it fills its parent)
    UiImage* image = nullptr;       // the object's first of each, enabled or not
    Text* text = nullptr;
    Button* button = nullptr;
    UiRect screen;             // pixels
    UiRect clip;               // where it may draw and be touched
    Vec2 pixelsPerUnit{1.0f};  // screen pixels per local unit
    Vec2 pivot{0.0f};          // pixels

    bool isVisible() const { return !screen.intersect(clip).isEmpty(); }
    // An enabled image or text of it takes touches.
    bool isTouchTarget() const;
};

class CanvasLayout {
  public:
    // The screen laid out when the given size is not a positive one (headless runs).
    static constexpr Vec2 kFallbackScreen{1280.0f, 720.0f};

    // Lays out every canvas active in the tree for a screen of this size (pixels), and records
    // each widget's rect in its RectTransform.
    void update(World& world, Vec2 screenPixels);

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
    };
    struct Affine;

    void layoutCanvas(SceneObject& object, const Canvas& canvas);
    void layoutNode(SceneObject& object, const UiRect& parentLocal,
                    const std::optional<UiRect>& cell, const Affine& parentMap, const UiRect& clip,
                    bool isCanvasRoot);
    void layoutChildren(SceneObject& object, const GridLayoutGroup* grid, const UiRect& local,
                        const Affine& map, const UiRect& clip);

    std::vector<LaidOutWidget> widgets_;
    std::vector<ScrollState> scrolls_;  // scroll views above the node being laid out
    Vec2 screen_{0.0f};
    std::uint64_t stamp_ = 0;
};

}  // namespace velmoro::engine
