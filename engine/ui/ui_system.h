// UiSystem: draws every active canvas after the 3D picture (add it after the renderer), through
// a Painter2D: a GlPainter in a window, a NullPainter headless.
//
// Each frame's render: bring the canvases' layout up to date (the EventSystem's, when there is
// one, so that touches and drawing read one result), let Buttons tint their images, measure
// text (a new size is rasterised here, before drawing starts), then draw the widgets in order.
// With a painter that does not draw, the tints, the text layout and the drawing are left out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/subsystem.h"
#include "engine/ui/canvas_layout.h"
#include "engine/ui/painter_2d.h"
#include "engine/ui/sprite_library.h"

namespace velmoro::engine {

class UiSystem final : public Subsystem {
  public:
    // spriteDirectory: where sprite paths start (the game's content/sprites).
    UiSystem(std::unique_ptr<Painter2D> painter, std::filesystem::path spriteDirectory);

    // Draws at the InputSystem's screen size (CanvasLayout's fallback without one).
    void render(World& world) override;

    Painter2D& painter() { return *painter_; }
    SpriteLibrary& sprites() { return sprites_; }
    // The layout last drawn.
    const CanvasLayout& layout() const { return *layout_; }

  private:
    void tintButtons(std::int64_t frame);
    void prepareText();
    void draw(std::int64_t frame);

    std::unique_ptr<Painter2D> painter_;
    SpriteLibrary sprites_;
    CanvasLayout ownLayout_;  // without an EventSystem
    const CanvasLayout* layout_ = &ownLayout_;
    std::vector<float> alphas_;  // each widget's fade, beside the layout's list
    std::vector<const LaidOutWidget*> staleTexts_;  // texts to lay out anew this frame
    std::size_t reportedSpriteErrors_ = 0;
};

}  // namespace velmoro::engine
