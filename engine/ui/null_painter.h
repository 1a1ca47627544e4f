// NullPainter: the painter of headless runs. It draws nothing, but measures text with the real
// font's measures (no glyph is rasterised), so that layout and wrapping come out as they would
// on screen.
#pragma once

#include <filesystem>

#include "engine/ui/font_library.h"
#include "engine/ui/painter_2d.h"

namespace velmoro::engine {

class NullPainter final : public Painter2D {
  public:
    // Throws FontError when the font cannot be read.
    explicit NullPainter(const std::filesystem::path& fontFile = FontLibrary::kDefaultFontFile);

    void requestText(std::string_view utf8, float pixelSize) override {
        fonts_.request(utf8, pixelSize);
    }
    FontMetrics fontMetrics(float pixelSize) override;
    float textWidth(std::string_view utf8, float pixelSize) override;

    bool draws() const override { return false; }
    void beginFrame(Vec2 /*screenPixels*/) override { fonts_.rebuildIfNeeded(); }
    void endFrame() override {}
    void fillRect(const UiRect&, Color) override {}
    void fillRoundedRect(const UiRect&, float, Color) override {}
    void fillCircle(Vec2, float, Color) override {}
    void drawImage(const Sprite&, const UiRect&, Color) override {}
    void drawText(Vec2, std::string_view, float, Color) override {}
    void setClip(const UiRect&) override {}
    void clearClip() override {}
    void beginRotation(Vec2, float) override {}
    void endRotation() override {}

  private:
    FontLibrary fonts_;
};

}  // namespace velmoro::engine
