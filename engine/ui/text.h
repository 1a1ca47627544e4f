// Text: a text widget — font size in canvas units, colour, alignment in its rect, wrapping at
// spaces, line breaks, and the rich-text markup of rich_text.h (sizes and colours, nested).
//
//   {"type": "Text", "text": "<size=20 >%</size> COMPLETED", "fontSize": 32,
//    "color": "#FFFFFF", "alignment": "middle-center"}
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/color.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_alignment.h"

namespace velmoro::engine {

class Painter2D;
class TextMeasurer;

class Text : public Component {
  public:
    std::string text;
    float fontSize = 14.0f;  // canvas units
    Color color{0.196f, 0.196f, 0.196f, 1.0f};
    Alignment alignment = Alignment::UpperLeft;
    bool isWrapping = true;  // break lines at spaces to fit the rect's width
    bool isRichText = true;  // read the markup; false shows it as typed
    float lineSpacing = 1.0f;
    bool isRaycastTarget = false;

    static void describe(ClassBuilder<Text>& c);

    // The text as the player reads it: the markup gone.
    std::string visibleText() const;
    // The runs the text is made of.
    std::vector<TextSpan> spans() const;

    // Whether prepare would lay the text out anew (something it depends on changed).
    bool needsLayout(Vec2 boxPixels, float pixelsPerUnit) const;
    // Tells the measurer every size and glyph the text will need.
    void requestGlyphs(TextMeasurer& measurer, float pixelsPerUnit) const;
    // Lays the text out for a rect of this size (pixels) at pixelsPerUnit; kept until something
    // it depends on changes. Call before the painter's frame opens.
    const TextLayout& prepare(TextMeasurer& measurer, Vec2 boxPixels, float pixelsPerUnit);
    // Draws the last prepared layout into rect (pixels).
    void draw(Painter2D& painter, const UiRect& rect) const;

  private:
    struct Key {
        std::string text;
        float fontSize;
        Color color;
        Alignment alignment;
        bool isWrapping;
        bool isRichText;
        float lineSpacing;
        Vec2 box;
        float pixelsPerUnit;
    };
    Key key_{};
    bool hasLayout_ = false;
    TextLayout layout_;
};

}  // namespace velmoro::engine
