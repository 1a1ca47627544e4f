// ImGuiPainter: turns the widgets' drawing into a Dear ImGui draw list (vertices, indices and
// clip rects over the font atlas and sprite textures). On its own it is the headless half of
// the GL painter, which hands the list to ImGui's OpenGL3 backend.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/ui/font_library.h"
#include "engine/ui/painter_2d.h"

struct ImDrawList;
struct ImDrawListSharedData;

namespace velmoro::engine {

class ImGuiPainter : public Painter2D {
  public:
    // Throws FontError when the font cannot be read.
    explicit ImGuiPainter(const std::filesystem::path& fontFile = FontLibrary::kDefaultFontFile);
    ~ImGuiPainter() override;

    void requestText(std::string_view utf8, float pixelSize) override {
        fonts_.request(utf8, pixelSize);
    }
    FontMetrics fontMetrics(float pixelSize) override;
    float textWidth(std::string_view utf8, float pixelSize) override;

    void beginFrame(Vec2 screenPixels) override;
    void endFrame() override;
    void fillRect(const UiRect& rect, Color color) override;
    void fillRoundedRect(const UiRect& rect, float radiusPixels, Color color) override;
    void fillCircle(Vec2 center, float radiusPixels, Color color) override;
    void drawImage(const Sprite& sprite, const UiRect& rect, Color tint) override;
    void drawText(Vec2 topLeft, std::string_view utf8, float pixelSize, Color color) override;
    void setClip(const UiRect& rect) override;
    void clearClip() override;
    void beginRotation(Vec2 pivot, float degrees) override;
    void endRotation() override;

    // The last frame's list: valid from endFrame until the next beginFrame.
    const ImDrawList& drawList() const { return *drawList_; }
    Vec2 screenSize() const { return screen_; }
    FontLibrary& fonts() { return fonts_; }

  protected:
    ImDrawList& mutableDrawList() { return *drawList_; }
    // The texture id a sprite draws with (headless: the sprite's id; no texture exists).
    virtual void* textureFor(const Sprite& sprite);
    // The atlas was rasterised anew since the last frame: a GPU copy must be replaced, and the
    // atlas's texture id set, before anything is drawn.
    virtual void onAtlasChanged() {}

  private:
    FontLibrary fonts_;
    std::unique_ptr<ImDrawListSharedData> shared_;
    std::unique_ptr<ImDrawList> drawList_;
    Vec2 screen_{0.0f};
    std::uint64_t preparedGeneration_ = 0;
    bool isInFrame_ = false;
    bool hasClip_ = false;
    struct Rotation {
        int firstVertex;
        Vec2 pivot;
        float degrees;
    };
    std::optional<Rotation> rotation_;
};

}  // namespace velmoro::engine
