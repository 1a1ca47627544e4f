// Text widgets: markup, layout cache and drawing.
#include "engine/ui/text.h"

#include "engine/core/field_codecs.h"
#include "engine/ui/painter_2d.h"

namespace velmoro::engine {

// Keeps a text widget's laid-out runs between frames. prepare turns the fields into spans and lays
// them out when needsLayout finds a difference from key_; draw then paints the stored runs, so
// prepare has to come first.
void Text::describe(ClassBuilder<Text>& c) {
    c.field("text", &Text::text);
    c.field("fontSize", &Text::fontSize);
    c.field("color", &Text::color);
    c.field("alignment", &Text::alignment);
    c.field("isWrapping", &Text::isWrapping);
    c.field("isRichText", &Text::isRichText);
    c.field("lineSpacing", &Text::lineSpacing);
    c.field("isRaycastTarget", &Text::isRaycastTarget);
}

std::vector<TextSpan> Text::spans() const {
    // With markup off the whole string is one span. An empty string gives no spans, so its layout
    // has no lines.
    if (isRichText) return parseRichText(text, fontSize, color);
    if (text.empty()) return {};
    return {TextSpan{text, fontSize, color}};
}

std::string Text::visibleText() const {
    return engine::visibleText(spans());
}

bool Text::needsLayout(Vec2 boxPixels, float pixelsPerUnit) const {
    // Compared field by field, so that an unchanged text costs no copy per frame.
    return !hasLayout_ || key_.text != text || key_.fontSize != fontSize || key_.color != color ||
           key_.alignment != alignment || key_.isWrapping != isWrapping ||
           key_.isRichText != isRichText || key_.lineSpacing != lineSpacing ||
           key_.box != boxPixels || key_.pixelsPerUnit != pixelsPerUnit;
}

void Text::requestGlyphs(TextMeasurer& measurer, float pixelsPerUnit) const {
    // Uses the same size in pixels that the layout measures and draws with.
    for (const TextSpan& span : spans()) measurer.requestText(span.text, span.size * pixelsPerUnit);
}

const TextLayout& Text::prepare(TextMeasurer& measurer, Vec2 boxPixels, float pixelsPerUnit) {
    if (needsLayout(boxPixels, pixelsPerUnit)) {
        TextLayoutOptions options;
        options.pixelsPerUnit = pixelsPerUnit;
        options.isWrapping = isWrapping;
        options.lineSpacing = lineSpacing;
        options.alignment = alignment;
        layout_ = layoutText(spans(), boxPixels, options, measurer);
        // The values follow Key's declaration order. A new field that affects the layout has to be
        // added to Key, to needsLayout and here, or the old layout would be kept after it changes.
        key_ = Key{text,       fontSize,    color,     alignment,    isWrapping,
                   isRichText, lineSpacing, boxPixels, pixelsPerUnit};
        hasLayout_ = true;
    }
    return layout_;
}

void Text::draw(Painter2D& painter, const UiRect& rect) const {
    if (!hasLayout_) return;
    for (const PlacedRun& run : layout_.runs) {
        // Run offsets count down from the rect's top while the painter's y grows upwards: a top at
        // 300 and an offset of 20 draw at 280.
        painter.drawText({rect.min.x + run.offset.x, rect.max.y - run.offset.y}, run.text,
                         run.pixelSize, run.color);
    }
}

}  // namespace velmoro::engine
