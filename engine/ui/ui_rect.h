// UiRect: an axis-aligned rectangle of the widget layer, in screen pixels (origin at the
// bottom left, y up, as the InputSystem reports positions) or in a widget's local units.
#pragma once

#include <algorithm>

#include "engine/math/vector.h"

namespace velmoro::engine {

struct UiRect {
    Vec2 min{0.0f};  // left, bottom
    Vec2 max{0.0f};  // right, top

    static UiRect fromSize(Vec2 origin, Vec2 size) { return {origin, origin + size}; }

    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    // Also true for a rect with a NaN edge, so that nonsense is never drawn or touched.
    bool isEmpty() const { return !(max.x > min.x && max.y > min.y); }
    // Edges count as inside on the left and bottom only, so two touching rects never share
    // a point.
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y;
    }
    UiRect intersect(const UiRect& o) const {
        return {{std::max(min.x, o.min.x), std::max(min.y, o.min.y)},
                {std::min(max.x, o.max.x), std::min(max.y, o.max.y)}};
    }

    friend bool operator==(const UiRect&, const UiRect&) = default;
};

}  // namespace velmoro::engine
