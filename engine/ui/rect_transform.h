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
#include "engine/math/vector.h"
#include "engine/ui/ui_rect.h"

namespace velmoro::engine {

class RectTransform : public Component {
  public:
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 size{100.0f};      // added to the anchors' span
    Vec2 offset{0.0f};      // of the pivot from the anchors' reference point
    float rotation = 0.0f;  // degrees counter-clockwise about the pivot; turns this object's
                            // own image and text, not its children or its hit area

    static void describe(ClassBuilder<RectTransform>& c);

    // The widget's rect in its parent's local units, given the parent's rect in those units.
    UiRect localRect(const UiRect& parent) const;

    // From the latest layout (see CanvasLayout): the rect on screen in pixels, the part of the
    // screen it may draw in, and how many pixels one of its local units spans.
    const UiRect& screenRect() const { return screenRect_; }
    const UiRect& clipRect() const { return clipRect_; }
    Vec2 pixelsPerUnit() const { return pixelsPerUnit_; }
    std::uint64_t layoutStamp() const { return layoutStamp_; }

  private:
    friend class CanvasLayout;

    UiRect screenRect_;
    UiRect clipRect_;
    Vec2 pixelsPerUnit_{1.0f};
    std::uint64_t layoutStamp_ = 0;
};

}  // namespace velmoro::engine
