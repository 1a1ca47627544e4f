// Canvas: the root of a widget tree, covering the screen. Its widgets are laid out in canvas
// units of a reference resolution and scaled to the screen; canvases draw in sorting order,
// then in hierarchy order, after the 3D picture.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/vector.h"

namespace velmoro::engine {

class Canvas : public Component {
  public:
    Vec2 referenceResolution{1280.0f, 720.0f};
    // 0 scales by the screen's width, 1 by its height; between, by a blend of both
    // (geometric, so that the halfway point treats wide and tall screens alike).
    float matchWidthOrHeight = 0.0f;
    // Instead of matching: scale by the smaller of the two ratios, so that the whole reference
    // resolution always fits and the canvas only ever gains room (in one direction or both).
    // A layout anchored to its edges that does not overlap at the reference resolution then
    // does not overlap at any size.
    bool isExpanding = false;
    int sortingOrder = 0;  // higher draws later, on top

    static void describe(ClassBuilder<Canvas>& c);

    // Screen pixels per canvas unit on a screen of this size.
    float scaleFactor(Vec2 screenPixels) const;
};

}  // namespace velmoro::engine
