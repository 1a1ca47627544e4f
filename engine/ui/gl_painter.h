// GlPainter: the ImGui painter drawn with Dear ImGui's OpenGL3 backend into the current GL
// context, over the 3D picture. Its shaders are the backend's GLSL, which OpenGL ES 3.0 runs
// too when the version line says "#version 300 es".
#pragma once

#include <cstdint>
#include <filesystem>
#include <unordered_map>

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
    // alpha blending, leaving the GL state as it found it.
    void endFrame() override;

  protected:
    void* textureFor(const Sprite& sprite) override;
    void onAtlasChanged() override;

  private:
    ImGuiContext* context_ = nullptr;
    std::unordered_map<std::uint64_t, unsigned int> textures_;  // sprite id -> GL texture
};

}  // namespace velmoro::engine
