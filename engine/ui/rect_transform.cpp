// Rect layout of one widget.
#include "engine/ui/rect_transform.h"

#include "engine/core/field_codecs.h"

namespace velmoro::engine {

void RectTransform::describe(ClassBuilder<RectTransform>& c) {
    c.field("anchorMin", &RectTransform::anchorMin_);
    c.field("anchorMax", &RectTransform::anchorMax_);
    c.field("pivot", &RectTransform::pivot_);
    c.field("size", &RectTransform::size_);
    c.field("offset", &RectTransform::offset_);
    c.field("rotation", &RectTransform::rotation_);
}

void RectTransform::markChanged() {
    ++changeCount_;
    ++changesAnywhere_;
}

// While enabled it hears its Transform (a new scale or parent moves the subtree); the layout
// reads the pose again after each pass, so that the next change is heard too.
void RectTransform::onEnable() {
    transform().addListener(*this);
    markChanged();
}

void RectTransform::onDisable() {
    transform().removeListener(*this);
}

void RectTransform::worldPoseChanged(Transform& /*transform*/) {
    markChanged();
}

UiRect RectTransform::localRect(const UiRect& parent) const {
    const Vec2 low = parent.min + anchorMin_ * parent.size();
    const Vec2 high = parent.min + anchorMax_ * parent.size();
    const Vec2 extent = high - low + size_;
    const Vec2 pivotAt = low + (high - low) * pivot_ + offset_;
    const Vec2 min = pivotAt - pivot_ * extent;
    return {min, min + extent};
}

}  // namespace velmoro::engine
