// Canvas scaling.
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/field_codecs.h"
#include "engine/math/scalar.h"

namespace velmoro::engine {

// Declares a canvas's described fields and computes its pixels per unit.
void Canvas::describe(ClassBuilder<Canvas>& c) {
    c.field("referenceResolution", &Canvas::referenceResolution);
    c.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    c.field("sortingOrder", &Canvas::sortingOrder);
    c.field("isExpanding", &Canvas::isExpanding);
}

float Canvas::scaleFactor(Vec2 screenPixels) const {
    // Negated tests also catch NaN, which would otherwise reach the divisions and logarithms.
    if (!(referenceResolution.x > 0.0f) || !(referenceResolution.y > 0.0f) ||
        !(screenPixels.x > 0.0f) || !(screenPixels.y > 0.0f)) {
        return 1.0f;
    }
    if (isExpanding) {
        return std::min(screenPixels.x / referenceResolution.x,
                        screenPixels.y / referenceResolution.y);
    }
    // With match 0.5, a 2560 by 720 screen on a 1280 by 720 reference gives logs 1 and 0, so
    // 2^0.5, about 1.41.
    const float byWidth = std::log2(screenPixels.x / referenceResolution.x);
    const float byHeight = std::log2(screenPixels.y / referenceResolution.y);
    // A NaN or infinite match counts as 0, the width.
    const float match = std::isfinite(matchWidthOrHeight) ? clamp01(matchWidthOrHeight) : 0.0f;
    return std::exp2(lerpUnclamped(byWidth, byHeight, match));
}

}  // namespace velmoro::engine
