// Rendering draw lists with ImGui's OpenGL3 backend; sprite textures through the GL functions.
#include "engine/ui/gl_painter.h"

#include <stdexcept>

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "engine/render/gl_api.h"
#include "engine/ui/sprite_library.h"

namespace velmoro::engine {

GlPainter::GlPainter(const char* glslVersion, const std::filesystem::path& fontFile)
    : ImGuiPainter(fontFile) {
    // The backend keeps its state in an ImGui context; this one only ever hosts it and reads
    // our atlas as its font texture.
    context_ = ImGui::CreateContext(&fonts().atlas());
    ImGui::SetCurrentContext(context_);
    ImGui::GetIO().IniFilename = nullptr;
    if (!ImGui_ImplOpenGL3_Init(glslVersion != nullptr ? glslVersion : glslVersionLine()) || !ImGui_ImplOpenGL3_CreateDeviceObjects()) {
        ImGui::DestroyContext(context_);
        throw std::runtime_error(
            "the widgets cannot draw: ImGui's OpenGL3 backend did not start on this GL context");
    }
}

GlPainter::~GlPainter() {
    ImGui::SetCurrentContext(context_);
    for (const auto& [id, texture] : textures_) glDeleteTextures(1, &texture);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context_);
}

void GlPainter::onAtlasChanged() {
    ImGui::SetCurrentContext(context_);
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
}

void* GlPainter::textureFor(const Sprite& sprite) {
    auto it = textures_.find(sprite.id);
    if (it == textures_.end()) {
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, sprite.width, sprite.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, sprite.rgba.data());
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        it = textures_.emplace(sprite.id, texture).first;
    }
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(it->second));
}

void GlPainter::endFrame() {
    ImGuiPainter::endFrame();
    ImDrawList* list = &mutableDrawList();
    if (list->CmdBuffer.Size == 0 || list->VtxBuffer.Size == 0) return;
    ImDrawData data;
    data.Valid = true;
    data.CmdLists = &list;
    data.CmdListsCount = 1;
    data.TotalVtxCount = list->VtxBuffer.Size;
    data.TotalIdxCount = list->IdxBuffer.Size;
    data.DisplayPos = ImVec2(0.0f, 0.0f);
    data.DisplaySize = ImVec2(screenSize().x, screenSize().y);
    data.FramebufferScale = ImVec2(1.0f, 1.0f);
    ImGui::SetCurrentContext(context_);
    ImGui_ImplOpenGL3_RenderDrawData(&data);
}

}  // namespace velmoro::engine
