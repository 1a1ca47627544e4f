// Rendering draw lists with ImGui's OpenGL3 backend, over one texture that holds the font atlas
// and every sprite drawn so far.
#include "engine/ui/gl_painter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "engine/render/gl_api.h"
#include "engine/ui/sprite_library.h"

namespace velmoro::engine {
namespace {

// The font atlas's texture id in the draw list; a sprite's is its id, which counts from 1.
constexpr std::uint64_t kFontKey = 0;

std::uint64_t keyOf(ImTextureID id) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(id));
}

ImTextureID idOf(unsigned int texture) {
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture));
}

// A texture filtered linearly and clamped at its edges, holding the pixels (4 bytes each).
unsigned int upload(int width, int height, const std::uint8_t* rgba) {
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
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return texture;
}

}  // namespace

GlPainter::GlPainter(const char* glslVersion, const std::filesystem::path& fontFile)
    : ImGuiPainter(fontFile) {
    // The backend keeps its state in an ImGui context; this one only ever hosts it and reads
    // our atlas for its font.
    context_ = ImGui::CreateContext(&fonts().atlas());
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    // The backend makes a texture of its context's atlas with its other objects. Ours is not
    // rasterised until the first frame has asked for its sizes, and goes into the shared texture
    // anyway, so the backend is shown a stand-in of one texel meanwhile; given ours, it would
    // rasterise it (with a font of its own) only for that texture.
    ImFontAtlas standIn;
    standIn.TexPixelsRGBA32 = static_cast<unsigned int*>(IM_ALLOC(sizeof(unsigned int)));
    *standIn.TexPixelsRGBA32 = 0;
    standIn.TexWidth = 1;
    standIn.TexHeight = 1;
    io.Fonts = &standIn;
    const bool hasStarted =
        ImGui_ImplOpenGL3_Init(glslVersion != nullptr ? glslVersion : glslVersionLine()) &&
        ImGui_ImplOpenGL3_CreateDeviceObjects();
    if (hasStarted) ImGui_ImplOpenGL3_DestroyFontsTexture();
    io.Fonts = &fonts().atlas();
    if (!hasStarted) {
        ImGui::DestroyContext(context_);
        throw std::runtime_error(
            "the widgets cannot draw: ImGui's OpenGL3 backend did not start on this GL context");
    }
}

GlPainter::~GlPainter() {
    ImGui::SetCurrentContext(context_);
    glDeleteTextures(1, &sharedTexture_);
    for (const auto& [id, texture] : textures_) glDeleteTextures(1, &texture);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context_);
}

void GlPainter::onAtlasChanged() {
    isSharedStale_ = true;
}

void* GlPainter::textureFor(const Sprite& sprite) {
    const auto [it, isNew] = sprites_.try_emplace(sprite.id);
    if (isNew) {
        it->second = {sprite.width, sprite.height, sprite.rgba};
        isSharedStale_ = true;
    }
    return ImGuiPainter::textureFor(sprite);
}

void GlPainter::makeSharedTexture() {
    // The font's coverage, which becomes white with that alpha here rather than in a copy of
    // ImGui's own.
    unsigned char* font = nullptr;
    int width = 0;
    int height = 0;
    fonts().atlas().GetTexDataAsAlpha8(&font, &width, &height);
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    const auto fits = [largest](const SpritePixels& sprite) {
        return sprite.width > 0 && sprite.height > 0 && sprite.width + 2 <= largest;
    };
    int sharedWidth = width;
    for (const auto& [id, sprite] : sprites_)
        if (fits(sprite)) sharedWidth = std::max(sharedWidth, sprite.width + 2);
    // The sprites go on shelves under the font's rows and one row that repeats its last, each
    // in a border of its own edge pixels: filtering at an edge reads what clamping would.
    places_.clear();
    int x = 0;
    int y = height + 1;
    int shelf = 0;
    for (const auto& [id, sprite] : sprites_) {
        const int w = sprite.width + 2;
        const int h = sprite.height + 2;
        if (x + w > sharedWidth) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        if (!fits(sprite) || y + h > largest) {
            if (!textures_.contains(id))
                textures_.emplace(id, upload(sprite.width, sprite.height, sprite.rgba.data()));
            continue;
        }
        places_.emplace(id, Place{x + 1, y + 1});
        x += w;
        shelf = std::max(shelf, h);
    }
    const auto at = [sharedWidth](int px, int py) {
        return (static_cast<std::size_t>(py) * sharedWidth + px) * 4;
    };
    std::vector<std::uint8_t> pixels(at(0, y + shelf), 0);
    for (int py = 0; py <= height && height > 0; ++py) {
        // Past its right and bottom edges the font repeats its last column and row.
        const int sy = std::min(py, height - 1);
        const unsigned char* coverage = font + static_cast<std::size_t>(sy) * width;
        std::uint8_t* row = &pixels[at(0, py)];
        for (int px = 0; px < width; ++px, row += 4) {
            row[0] = row[1] = row[2] = 255;
            row[3] = coverage[px];
        }
        if (sharedWidth > width)
            std::memcpy(&pixels[at(width, py)], &pixels[at(width - 1, py)], 4);
    }
    for (const auto& [id, place] : places_) {
        const SpritePixels& sprite = sprites_.at(id);
        for (int py = -1; py <= sprite.height; ++py) {
            const int sy = std::clamp(py, 0, sprite.height - 1);
            for (int px = -1; px <= sprite.width; ++px) {
                const int sx = std::clamp(px, 0, sprite.width - 1);
                std::memcpy(&pixels[at(place.x + px, place.y + py)],
                            &sprite.rgba[(static_cast<std::size_t>(sy) * sprite.width + sx) * 4], 4);
            }
        }
    }
    glDeleteTextures(1, &sharedTexture_);
    sharedWidth_ = sharedWidth;
    sharedHeight_ = y + shelf;
    fontWidth_ = width;
    fontHeight_ = height;
    sharedTexture_ = upload(sharedWidth_, sharedHeight_, pixels.data());
    isSharedStale_ = false;
}

void GlPainter::drawFromSharedTexture(ImDrawList& list) {
    isMoved_.assign(static_cast<std::size_t>(list.VtxBuffer.Size), false);
    const ImVec2 unit{1.0f / static_cast<float>(sharedWidth_),
                      1.0f / static_cast<float>(sharedHeight_)};
    for (ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.UserCallback != nullptr) continue;
        const std::uint64_t key = keyOf(cmd.TextureId);
        ImVec2 scale{static_cast<float>(fontWidth_) * unit.x,
                     static_cast<float>(fontHeight_) * unit.y};
        ImVec2 offset{0.0f, 0.0f};
        if (key != kFontKey) {
            if (const auto own = textures_.find(key); own != textures_.end()) {
                cmd.TextureId = idOf(own->second);
                continue;
            }
            const auto place = places_.find(key);
            if (place == places_.end()) continue;
            const SpritePixels& sprite = sprites_.at(key);
            scale = {static_cast<float>(sprite.width) * unit.x,
                     static_cast<float>(sprite.height) * unit.y};
            offset = {static_cast<float>(place->second.x) * unit.x,
                      static_cast<float>(place->second.y) * unit.y};
        }
        cmd.TextureId = idOf(sharedTexture_);
        for (unsigned int i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; ++i) {
            const auto v = static_cast<std::size_t>(cmd.VtxOffset + list.IdxBuffer[static_cast<int>(i)]);
            if (isMoved_[v]) continue;
            isMoved_[v] = true;
            ImVec2& uv = list.VtxBuffer[static_cast<int>(v)].uv;
            uv = {uv.x * scale.x + offset.x, uv.y * scale.y + offset.y};
        }
    }
    int joined = 0;
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        ImDrawCmd* last = joined > 0 ? &list.CmdBuffer[joined - 1] : nullptr;
        const bool isAlike = last != nullptr && last->UserCallback == nullptr &&
                             cmd.UserCallback == nullptr && last->TextureId == cmd.TextureId &&
                             last->VtxOffset == cmd.VtxOffset &&
                             last->IdxOffset + last->ElemCount == cmd.IdxOffset &&
                             std::memcmp(&last->ClipRect, &cmd.ClipRect, sizeof(ImVec4)) == 0;
        if (isAlike) {
            last->ElemCount += cmd.ElemCount;
        } else {
            list.CmdBuffer[joined++] = cmd;
        }
    }
    list.CmdBuffer.resize(joined);
}

void GlPainter::endFrame() {
    ImGuiPainter::endFrame();
    ImDrawList* list = &mutableDrawList();
    drawCalls_ = 0;
    if (list->CmdBuffer.Size == 0 || list->VtxBuffer.Size == 0) return;
    ImGui::SetCurrentContext(context_);
    if (isSharedStale_) makeSharedTexture();
    drawFromSharedTexture(*list);
    drawCalls_ = list->CmdBuffer.Size;
    ImDrawData data;
    data.Valid = true;
    data.CmdLists = &list;
    data.CmdListsCount = 1;
    data.TotalVtxCount = list->VtxBuffer.Size;
    data.TotalIdxCount = list->IdxBuffer.Size;
    data.DisplayPos = ImVec2(0.0f, 0.0f);
    data.DisplaySize = ImVec2(screenSize().x, screenSize().y);
    data.FramebufferScale = ImVec2(1.0f, 1.0f);
    ImGui_ImplOpenGL3_RenderDrawData(&data);
}

}  // namespace velmoro::engine
