// Slider values and their bar.
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/field_codecs.h"
#include "engine/math/scalar.h"
#include "engine/ui/rect_transform.h"

namespace velmoro::engine {

// Keeps a number within a range and mirrors it into the anchors of two optional rects. Fields are
// loaded raw, so value() does the clamping and rounding on each read, and the setters store its
// result back before moving the rects.
void Slider::describe(ClassBuilder<Slider>& c) {
    c.field("value", &Slider::value_);
    c.field("minValue", &Slider::minValue_);
    c.field("maxValue", &Slider::maxValue_);
    c.field("isWholeNumbers", &Slider::isWholeNumbers);
    c.field("isInteractable", &Slider::isInteractable);
    c.field("fillRect", &Slider::fillRect);
    c.field("handleRect", &Slider::handleRect);
}

float Slider::value() const {
    // The bounds are sorted first, so a range given in reverse still clamps.
    const float low = std::min(minValue_, maxValue_);
    const float high = std::max(minValue_, maxValue_);
    float v = std::isfinite(value_) ? clamp(value_, low, high) : low;
    if (isWholeNumbers) {
        // Rounding can step outside the range: in 0..2.5 a value of 2.5 rounds to 3 and is brought
        // back to 2.
        v = std::round(v);
        if (v > high) v = std::floor(high);
        if (v < low)
            v = std::ceil(low);  // a range holding no whole number keeps its minimum's ceiling
    }
    return v;
}

void Slider::setValue(float value) {
    value_ = value;
    // value() reads the field, so the raw number has to be stored first.
    value_ = this->value();
    applyToRects();
}

void Slider::setRange(float minValue, float maxValue) {
    minValue_ = minValue;
    maxValue_ = maxValue;
    value_ = value();
    applyToRects();
}

float Slider::normalizedValue() const {
    return inverseLerp(minValue_, maxValue_, value());
}

void Slider::setNormalizedValue(float t) {
    setValue(lerp(minValue_, maxValue_, t));
}

void Slider::applyToRects() const {
    const float t = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        // Only x follows the value; the y anchors are passed back unchanged.
        fill->setAnchors({0.0f, fill->anchorMin().y}, {t, fill->anchorMax().y});
    }
    if (RectTransform* handle = handleRect.get()) {
        handle->setAnchors({t, handle->anchorMin().y}, {t, handle->anchorMax().y});
    }
}

}  // namespace velmoro::engine
