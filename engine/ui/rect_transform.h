// RectTransform: where a widget sits in its parent's rect — anchors, pivot, size and offset in
// canvas units — and, after each layout, where it ended up on screen.
//
// The anchors are fractions of the parent's rect (0,0 bottom left; 1,1 top right). The widget's
// size is the anchors' span plus `size`; its pivot (fractions of its own rect) sits at the
// anchors' reference point plus `offset`. So anchors 0.5 with size (200, 80) is a 200×80 box
// centred on the parent, and anchors (0,0)-(1,1) with size 0 fills the parent. The object's
// Transform local scale (x, y) scales the widget and its children about the pivot.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/ui/ui_rect.h"

namespace velmoro::engine {

class RectTransform : public Component, private TransformListener {
  public:
    static void describe(ClassBuilder<RectTransform>& c);

    const Vec2& anchorMin() const { return anchorMin_; }
    const Vec2& anchorMax() const { return anchorMax_; }
    const Vec2& pivot() const { return pivot_; }
    const Vec2& size() const { return size_; }  // added to the anchors' span
    const Vec2& offset() const {
        return offset_;
    }  // of the pivot from the anchors' reference point
    // Degrees counter-clockwise about the pivot; turns this object's own image and text, not its
    // children or its hit area (so drawing reads it, and a new angle needs no layout).
    float rotation() const { return rotation_; }
    void setAnchorMin(Vec2 anchor) { set(anchorMin_, anchor); }
    void setAnchorMax(Vec2 anchor) { set(anchorMax_, anchor); }
    void setAnchors(Vec2 min, Vec2 max) {
        set(anchorMin_, min);
        set(anchorMax_, max);
    }
    void setPivot(Vec2 pivot) { set(pivot_, pivot); }
    void setSize(Vec2 size) { set(size_, size); }
    void setOffset(Vec2 offset) { set(offset_, offset); }
    void setRotation(float degrees) { rotation_ = degrees; }

    // The widget's rect in its parent's local units, given the parent's rect in those units.
    UiRect localRect(const UiRect& parent) const;

    // Counts the changes that move this widget or its subtree: its own fields, its Transform's
    // scale or parent, and what a component on it reports (a scroll view scrolled, a slider's
    // value). The layout lays a subtree out again when its root's count moved.
    std::uint64_t changeCount() const { return changeCount_; }
    void markChanged();
    // Counts such changes anywhere, so that a layout with nothing to do knows it at once.
    static std::uint64_t changeCountAnywhere() { return changesAnywhere_; }

    // From the latest layout (see CanvasLayout): the rect on screen in pixels, the part of the
    // screen it may draw in, and how many pixels one of its local units spans.
    const UiRect& screenRect() const { return screenRect_; }
    const UiRect& clipRect() const { return clipRect_; }
    Vec2 pixelsPerUnit() const { return pixelsPerUnit_; }
    std::uint64_t layoutStamp() const { return layoutStamp_; }

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    friend class CanvasLayout;

    void set(Vec2& field, Vec2 value) {
        if (field == value) return;
        field = value;
        markChanged();
    }
    void worldPoseChanged(Transform& transform) override;

    static inline std::uint64_t changesAnywhere_ = 0;

    Vec2 anchorMin_{0.5f};
    Vec2 anchorMax_{0.5f};
    Vec2 pivot_{0.5f};
    Vec2 size_{100.0f};
    Vec2 offset_{0.0f};
    float rotation_ = 0.0f;
    std::uint64_t changeCount_ = 0;

    UiRect screenRect_;
    UiRect clipRect_;
    Vec2 pixelsPerUnit_{1.0f};
    std::uint64_t layoutStamp_ = 0;
};

}  // namespace velmoro::engine
