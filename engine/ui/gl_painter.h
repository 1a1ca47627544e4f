// GlPainter: the ImGui painter drawn with Dear ImGui's OpenGL3 backend into the current GL
// context, over the 3D picture. Its shaders are the backend's GLSL, which OpenGL ES 3.0 runs
// too when the version line says "#version 300 es".
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/ui/imgui_painter.h"

struct ImGuiContext;

namespace velmoro::engine {

class GlPainter final : public ImGuiPainter {
  public:
    static constexpr const char* kDesktopGlsl = "#version 330 core";
    static constexpr const char* kEmbeddedGlsl = "#version 300 es";

    // Needs a current OpenGL 3.3 core (or ES 3.0) context, which must stay current for every
    // frame and for the destructor. No version line: the one the current context runs
    // (glslVersionLine). Throws FontError for the font and std::runtime_error when the backend
    // cannot start on this context.
    explicit GlPainter(const char* glslVersion = nullptr,
                       const std::filesystem::path& fontFile = FontLibrary::kDefaultFontFile);
    GlPainter(const GlPainter&) = delete;
    GlPainter& operator=(const GlPainter&) = delete;
    ~GlPainter() override;

    // Draws the frame's list into the bound framebuffer (viewport = the screen size), with
    // alpha blending, leaving the GL state as it found it. Text, shapes and sprites share one
    // texture, so that only a change of clip rect starts another draw call.
    void endFrame() override;
    // The draw calls the last frame took.
    int drawCalls() const { return drawCalls_; }

  protected:
    void* textureFor(const Sprite& sprite) override;
    void onAtlasChanged() override;

  private:
    struct SpritePixels {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
    };
    // Where a sprite's pixels are in the shared texture, inside a border of its own edge.
    struct Place {
        int x = 0;
        int y = 0;
    };
    // Lays the font atlas and the sprites into one texture and uploads it.
    void makeSharedTexture();
    // Points the list's commands at the shared texture (their texture coordinates moved into
    // it) and joins neighbours that then draw alike.
    void drawFromSharedTexture(ImDrawList& list);

    ImGuiContext* context_ = nullptr;
    unsigned int sharedTexture_ = 0;
    int sharedWidth_ = 0;
    int sharedHeight_ = 0;
    int fontWidth_ = 0;  // the font atlas, at the top left of the shared texture
    int fontHeight_ = 0;
    bool isSharedStale_ = true;
    std::map<std::uint64_t, SpritePixels> sprites_;  // by sprite id, every sprite seen
    std::unordered_map<std::uint64_t, Place> places_;
    // Sprites too big for the shared texture, each in a texture of its own.
    std::unordered_map<std::uint64_t, unsigned int> textures_;
    std::vector<bool> isMoved_;  // per vertex, while texture coordinates are moved
    int drawCalls_ = 0;
};

}  // namespace velmoro::engine
