// Painter2D: the small 2D drawing interface the widgets draw through, so that the widget tree
// does not depend on one drawing library (a phone build can bring its own painter).
//
// Coordinates are screen pixels with the origin at the bottom left and y up, the frame the
// InputSystem reports touches in. Sizes of text are pixel heights of a line.
//
// Call order for one frame: any measuring, then beginFrame, the drawing calls, endFrame.
// Measuring outside a frame may rasterise a new text size at once; inside a frame a new size is
// drawn from the nearest rasterised one and rasterised before the next frame.
#pragma once

#include <string_view>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/ui/ui_rect.h"

namespace velmoro::engine {

struct Sprite;

// Vertical measures of one text size, in pixels.
struct FontMetrics {
    float ascent = 0.0f;   // from the top of a line to the baseline
    float descent = 0.0f;  // from the baseline down to the bottom of a line
    float lineHeight() const { return ascent + descent; }
};

class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    // Says that text will be measured or drawn at pixelSize, so that a measurer that
    // rasterises can do every new size and glyph at once, at the next measure.
    virtual void requestText(std::string_view /*utf8*/, float /*pixelSize*/) {}
    virtual FontMetrics fontMetrics(float pixelSize) = 0;
    // The advance width of one line of UTF-8 text (no line breaks) at pixelSize.
    virtual float textWidth(std::string_view utf8, float pixelSize) = 0;
};

class Painter2D : public TextMeasurer {
  public:
    // False for a painter that only measures (headless): the widgets are laid out as on screen,
    // but nothing that only drawing needs (tints, the lines of a text) is worked out.
    virtual bool draws() const { return true; }

    // screenPixels: the size of the drawable area this frame.
    virtual void beginFrame(Vec2 screenPixels) = 0;
    // Finishes the frame: a GL painter draws it over whatever the frame holds so far.
    virtual void endFrame() = 0;

    virtual void fillRect(const UiRect& rect, Color color) = 0;
    virtual void fillRoundedRect(const UiRect& rect, float radiusPixels, Color color) = 0;
    virtual void fillCircle(Vec2 center, float radiusPixels, Color color) = 0;
    // The sprite stretched over rect, its pixels multiplied by tint.
    virtual void drawImage(const Sprite& sprite, const UiRect& rect, Color tint) = 0;
    // One line of text whose line box has its top-left corner at topLeft.
    virtual void drawText(Vec2 topLeft, std::string_view utf8, float pixelSize, Color color) = 0;

    // Everything drawn until the next setClip or clearClip is cut to rect.
    virtual void setClip(const UiRect& rect) = 0;
    virtual void clearClip() = 0;
    // Everything drawn between the two calls is turned by degrees (counter-clockwise) about
    // pivot. Not nested.
    virtual void beginRotation(Vec2 pivot, float degrees) = 0;
    virtual void endRotation() = 0;
};

}  // namespace velmoro::engine
