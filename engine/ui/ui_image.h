// UiImage: the image widget, published to scene data as "Image" (the renderer's Image is a
// pixel buffer). A tinted picture filling the widget's rect — a PNG sprite, or, without one, a
// built-in shape (rect, rounded rect, circle) or an icon glyph of the widgets' font.
//
//   {"type": "Image", "color": "#FFCC00", "shape": "rounded", "cornerRadius": 16}
//   {"type": "Image", "sprite": "hud/wheel.png"}
//   {"type": "Image", "glyph": "★", "color": [1, 0.8, 0]}
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/color.h"
#include "engine/ui/named_enum_codec.h"
#include "engine/ui/sprite_ref.h"
#include "engine/ui/ui_rect.h"

namespace velmoro::engine {

class Painter2D;
class TextMeasurer;
class SpriteLibrary;
struct Sprite;

enum class ImageShape { Rect, RoundedRect, Circle };

inline std::span<const EnumName<ImageShape>> imageShapeNames() {
    static constexpr std::array<EnumName<ImageShape>, 3> kNames{{
        {ImageShape::Rect, "rect"},
        {ImageShape::RoundedRect, "rounded"},
        {ImageShape::Circle, "circle"},
    }};
    return kNames;
}

template <>
struct FieldCodec<ImageShape> : NamedEnumCodec<ImageShape, imageShapeNames> {};

class UiImage : public Component {
  public:
    Color color = kWhite;
    SpriteRef sprite;                     // drawn when set and readable
    std::string glyph;                    // else this text, fitted to the rect, in color
    ImageShape shape = ImageShape::Rect;  // else this shape
    float cornerRadius = 12.0f;           // canvas units, for "rounded"
    bool isRaycastTarget = true;          // takes touches (and blocks what lies beneath)

    static void describe(ClassBuilder<UiImage>& c);

    // A Button's colour for its state, multiplied into color for the frame it is given for.
    void setStateTint(Color tint, std::int64_t frame);
    Color drawColor(std::int64_t frame) const;

    // Measures the glyph for a rect of this size (pixels), when either changed; before the
    // painter's frame opens.
    void prepare(TextMeasurer& measurer, Vec2 boxPixels);
    // Whether prepare would measure the glyph anew (it or the rect changed).
    bool needsPrepare(Vec2 boxPixels) const {
        return !glyph.empty() && !(glyph == preparedGlyph_ && boxPixels == preparedBox_);
    }
    // Draws into rect (pixels); pixelsPerUnit scales the corner radius.
    void draw(Painter2D& painter, const UiRect& rect, float pixelsPerUnit, SpriteLibrary& sprites,
              std::int64_t frame);

  private:
    const Sprite* resolveSprite(SpriteLibrary& sprites);

    Color stateTint_ = kWhite;
    std::int64_t stateTintFrame_ = -1;
    std::string resolvedPath_;
    std::shared_ptr<const Sprite> resolved_;
    std::string preparedGlyph_;
    Vec2 preparedBox_{0.0f};
    float glyphSize_ = 0.0f;
    float glyphWidth_ = 0.0f;
    float glyphAscent_ = 0.0f;
    float glyphDescent_ = 0.0f;
};

}  // namespace velmoro::engine
