// Rect layout of one widget.
#include "engine/ui/rect_transform.h"

#include "engine/core/field_codecs.h"

namespace velmoro::engine {

void RectTransform::describe(ClassBuilder<RectTransform>& c) {
    c.field("anchorMin", &RectTransform::anchorMin);
    c.field("anchorMax", &RectTransform::anchorMax);
    c.field("pivot", &RectTransform::pivot);
    c.field("size", &RectTransform::size);
    c.field("offset", &RectTransform::offset);
    c.field("rotation", &RectTransform::rotation);
}

UiRect RectTransform::localRect(const UiRect& parent) const {
    const Vec2 low = parent.min + anchorMin * parent.size();
    const Vec2 high = parent.min + anchorMax * parent.size();
    const Vec2 extent = high - low + size;
    const Vec2 pivotAt = low + (high - low) * pivot + offset;
    const Vec2 min = pivotAt - pivot * extent;
    return {min, min + extent};
}

}  // namespace velmoro::engine
