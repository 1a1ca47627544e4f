// PanZoom: zooms the main camera by narrowing or widening its field of view, from a two-finger
// pinch and the mouse wheel; it never moves the camera.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace velmoro {

class PanZoom final : public engine::Component {
  public:
    // Scene data: the field of view is held within these (degrees).
    float zoomOutMin = 1.0f;
    float zoomOutMax = 8.0f;

    // The main camera's field of view less 2 degrees per unit of increment, held within
    // [zoomOutMin, zoomOutMax]. Nothing happens while there is no main camera.
    void zoom(float increment);

    static void describe(engine::ClassBuilder<PanZoom>& c);

  protected:
    // A two-finger pinch (spreading by 100 pixels in a frame is one unit of zoom in), then the
    // wheel, every frame even at rest: the view is within the limits from the first frame on.
    void update() override;
};

}  // namespace velmoro
