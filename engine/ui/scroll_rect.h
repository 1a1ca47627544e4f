// ScrollRect: a vertical scroll view. Its content (a RectTransform inside the viewport) slides
// up and down behind the viewport, which clips everything inside it; a finger drags it, with
// inertia after letting go, and the mouse wheel turns it.
//
// The position is normalised: 1 shows the content's top, 0 its bottom. It is kept as set while
// the content changes size (content that fits the viewport shows its top whatever it is).
//
//   {"type": "ScrollRect", "content": "./Viewport/Content", "viewport": "./Viewport"}
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"

namespace velmoro::engine {

class RectTransform;

class ScrollRect : public Component {
  public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // null: this object's own rect
    bool hasInertia = true;
    float decelerationRate = 0.135f;  // fraction of the speed left after one second
    float scrollSensitivity = 40.0f;  // canvas units per notch of the mouse wheel

    static void describe(ClassBuilder<ScrollRect>& c);

    float verticalNormalizedPosition() const;
    // Clamped to 0..1; stops any coasting.
    void setVerticalNormalizedPosition(float position);
    // Canvas units per second the content coasts at (positive: moving up).
    float velocity() const { return velocity_; }
    bool isDragging() const { return isDragging_; }
    // How far the content can travel, in its parent's units, from the latest layout.
    float scrollRange() const { return range_; }

    // The input side (EventSystem); pixels are screen pixels, y up.
    // Stops coasting (a finger has come down on the view).
    void stopMovement() { velocity_ = 0.0f; }
    void beginDrag();
    void dragBy(float pixelsY);
    void endDrag();
    void scrollBy(float wheelNotches);

  protected:
    // Coasting after a drag, and the drag's speed, in unscaled time.
    void update() override;

  private:
    friend class CanvasLayout;

    // Moves the content by units (positive: up), clamped to the range; true when clamped.
    bool moveBy(float units);
    // The content moves: its subtree is laid out again.
    void setPosition(float position);

    float position_ = 1.0f;
    float range_ = 0.0f;
    float pixelsPerUnit_ = 1.0f;
    float velocity_ = 0.0f;
    float draggedUnits_ = 0.0f;  // since the last update
    bool isDragging_ = false;
};

}  // namespace velmoro::engine
