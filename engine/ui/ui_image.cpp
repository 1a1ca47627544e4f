// Drawing image widgets: sprites, shapes and icon glyphs.
#include "engine/ui/ui_image.h"

#include <algorithm>

#include "engine/core/field_codecs.h"
#include "engine/ui/painter_2d.h"
#include "engine/ui/sprite_library.h"

namespace velmoro::engine {

// Draws one image widget in two stages: prepare fits the glyph to the rect and keeps its measures,
// and draw then uses the first source it has, a sprite, then the glyph, then the shape. Draw
// places the glyph from the kept measures alone, so prepare must have run for the current glyph
// and rect. A Button's tint reaches draw through setStateTint and holds for one frame number.
void UiImage::describe(ClassBuilder<UiImage>& c) {
    c.field("color", &UiImage::color);
    c.field("sprite", &UiImage::sprite);
    c.field("glyph", &UiImage::glyph);
    c.field("shape", &UiImage::shape);
    c.field("cornerRadius", &UiImage::cornerRadius);
    c.field("isRaycastTarget", &UiImage::isRaycastTarget);
}

void UiImage::setStateTint(Color tint, std::int64_t frame) {
    stateTint_ = tint;
    stateTintFrame_ = frame;
}

Color UiImage::drawColor(std::int64_t frame) const {
    // A tint from another frame is ignored, so once nobody sets it the image returns to its plain
    // color without a reset.
    if (frame != stateTintFrame_) return color;
    return {color.r * stateTint_.r, color.g * stateTint_.g, color.b * stateTint_.b,
            color.a * stateTint_.a};
}

const Sprite* UiImage::resolveSprite(SpriteLibrary& sprites) {
    if (sprite.empty()) return nullptr;
    if (sprite.path != resolvedPath_) {
        // Recorded whatever load returns, so an unreadable path is not asked for again on every
        // frame.
        resolvedPath_ = sprite.path;
        resolved_ = sprites.load(sprite.path).sprite;
    }
    return resolved_.get();
}

void UiImage::prepare(TextMeasurer& measurer, Vec2 boxPixels) {
    // Written as a negation so that a NaN height is refused too. Nothing is recorded then, so the
    // glyph is measured once the rect has a height.
    if (!needsPrepare(boxPixels) || !(boxPixels.y > 0.0f)) return;
    preparedGlyph_ = glyph;
    preparedBox_ = boxPixels;
    // The glyph is as tall as the rect, narrowed until it fits its width.
    float size = boxPixels.y;
    const float width = measurer.textWidth(glyph, size);
    // A glyph 80 wide at size 40 in a box 60 wide gets size 40 * 60 / 80 = 30.
    if (width > boxPixels.x && width > 0.0f) size *= std::max(0.0f, boxPixels.x) / width;
    glyphSize_ = size;
    glyphWidth_ = measurer.textWidth(glyph, size);
    const FontMetrics m = measurer.fontMetrics(size);
    glyphAscent_ = m.ascent;
    glyphDescent_ = m.descent;
}

void UiImage::draw(Painter2D& painter, const UiRect& rect, float pixelsPerUnit,
                   SpriteLibrary& sprites, std::int64_t frame) {
    const Color c = drawColor(frame);
    if (const Sprite* s = resolveSprite(sprites)) {
        painter.drawImage(*s, rect, c);
        return;
    }
    if (!glyph.empty()) {
        const Vec2 center = rect.center();
        const float lineHeight = glyphAscent_ + glyphDescent_;
        // Y runs up, so half the line height is added to reach the top of the centred line: centre
        // (100, 50), width 30 and line height 24 give (85, 62).
        painter.drawText({center.x - glyphWidth_ * 0.5f, center.y + lineHeight * 0.5f}, glyph,
                         glyphSize_, c);
        return;
    }
    switch (shape) {
        case ImageShape::Rect:
            painter.fillRect(rect, c);
            break;
        case ImageShape::RoundedRect:
            painter.fillRoundedRect(rect, cornerRadius * pixelsPerUnit, c);
            break;
        case ImageShape::Circle:
            painter.fillCircle(rect.center(), std::min(rect.width(), rect.height()) * 0.5f, c);
            break;
    }
}

}  // namespace velmoro::engine
