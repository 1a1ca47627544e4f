// Text layout: rich-text runs broken into lines (at line breaks, and at spaces when wrapping),
// placed in a box by alignment, with runs of different sizes sharing each line's baseline.
#pragma once

#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/ui/painter_2d.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/ui_alignment.h"

namespace velmoro::engine {

struct TextLayoutOptions {
    float pixelsPerUnit = 1.0f;  // span sizes are canvas units
    bool isWrapping = true;      // break lines at spaces to fit the box's width
    float lineSpacing = 1.0f;    // line advance as a multiple of the line's height
    Alignment alignment = Alignment::UpperLeft;
};

struct PlacedRun {
    std::string text;   // one line's piece, no line breaks
    Vec2 offset{0.0f};  // top-left of the run's line box from the box's top-left, y down
    float pixelSize = 0.0f;
    Color color;

    friend bool operator==(const PlacedRun&, const PlacedRun&) = default;
};

struct TextLayout {
    std::vector<PlacedRun> runs;
    int lineCount = 0;
    Vec2 size{0.0f};  // the widest line, the lines' total height (pixels)
};

// boxSize in pixels. A word wider than the box is broken between characters.
TextLayout layoutText(const std::vector<TextSpan>& spans, Vec2 boxSize,
                      const TextLayoutOptions& options, TextMeasurer& measurer);

}  // namespace velmoro::engine
