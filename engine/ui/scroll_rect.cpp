// Scrolling, dragging and coasting.
#include "engine/ui/scroll_rect.h"

#include <cmath>

#include "engine/core/field_codecs.h"
#include "engine/core/world.h"
#include "engine/math/scalar.h"
#include "engine/ui/rect_transform.h"

namespace velmoro::engine {
namespace {

// Below this speed (canvas units a second) coasting stops.
constexpr float kStopSpeed = 1.0f;

// NaN and infinity fall back to 1, the content's top.
float sanitized(float position) {
    return std::isfinite(position) ? clamp01(position) : 1.0f;
}

}  // namespace

void ScrollRect::describe(ClassBuilder<ScrollRect>& c) {
    c.field("content", &ScrollRect::content);
    c.field("viewport", &ScrollRect::viewport);
    c.field("hasInertia", &ScrollRect::hasInertia);
    c.field("decelerationRate", &ScrollRect::decelerationRate);
    c.field("scrollSensitivity", &ScrollRect::scrollSensitivity);
    // Loading writes the raw field, so readers pass it through sanitized() instead of relying on
    // its range.
    c.field("verticalNormalizedPosition", &ScrollRect::position_);
}

float ScrollRect::verticalNormalizedPosition() const {
    return sanitized(position_);
}

void ScrollRect::setVerticalNormalizedPosition(float position) {
    setPosition(sanitized(position));
    velocity_ = 0.0f;
}

void ScrollRect::setPosition(float position) {
    if (position == position_) return;
    position_ = position;
    if (RectTransform* rect = content.get()) rect->markChanged();
}

bool ScrollRect::moveBy(float units) {
    // With nothing to scroll, the move counts as clamped, which makes update() end any coasting.
    if (!(range_ > 0.0f)) return true;
    // Works in units travelled from the top. With a range of 200 and position 0.75, 50 units are
    // scrolled; moving by 30 gives 80 and position 0.6, while moving by 170 gives 220, is cut to
    // 200 and returns true.
    const float scrolled = (1.0f - sanitized(position_)) * range_ + units;
    const float clamped = clamp(scrolled, 0.0f, range_);
    setPosition(1.0f - clamped / range_);
    return clamped != scrolled;
}

void ScrollRect::beginDrag() {
    isDragging_ = true;
    velocity_ = 0.0f;
    draggedUnits_ = 0.0f;
}

void ScrollRect::dragBy(float pixelsY) {
    if (!isDragging_ || !(pixelsPerUnit_ > 0.0f)) return;
    const float units = pixelsY / pixelsPerUnit_;
    moveBy(units);
    // Counts the finger's full movement, even where the content has stopped at an end.
    draggedUnits_ += units;
}

void ScrollRect::endDrag() {
    isDragging_ = false;
    // With inertia, the speed gathered during the drag is left for update() to coast on.
    if (!hasInertia) velocity_ = 0.0f;
}

void ScrollRect::scrollBy(float wheelNotches) {
    // Turning the wheel away from the user shows what is above, as in every scroll view.
    moveBy(-wheelNotches * scrollSensitivity);
    velocity_ = 0.0f;
}

void ScrollRect::update() {
    const float dt = world().time().unscaledDeltaTime();
    // The drag speed below divides by dt.
    if (!(dt > 0.0f)) return;
    if (isDragging_) {
        // The speed follows the finger smoothly, and falls when the finger rests.
        velocity_ = lerp(velocity_, draggedUnits_ / dt, dt * 10.0f);
        // The next update then measures only its own movement against its own time step.
        draggedUnits_ = 0.0f;
        return;
    }
    if (!hasInertia || velocity_ == 0.0f) return;
    if (moveBy(velocity_ * dt)) {
        velocity_ = 0.0f;
        return;
    }
    // Raising the rate to dt makes the slowdown independent of the frame rate: at 0.135, two
    // half-second steps each keep about 0.367 of the speed, together the same 0.135 as one full
    // second.
    velocity_ *= std::pow(clamp01(decelerationRate), dt);
    if (std::abs(velocity_) < kStopSpeed) velocity_ = 0.0f;
}

}  // namespace velmoro::engine
