// Building ImGui draw lists. ImGui's frame is y down from the top left; ours is y up from the
// bottom left, so every point is flipped on the way in.
#include "engine/ui/imgui_painter.h"

#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/math/scalar.h"
#include "engine/ui/sprite_library.h"

namespace velmoro::engine {
namespace {

// Turns drawing calls into the vertices and commands of one ImGui draw list, which has shared data
// of its own rather than a context's. beginFrame settles the font atlas and copies what the list
// needs from it, the drawing calls append to the list, and endFrame closes what is still open.
// Text is best requested before beginFrame, as drawing it does not rebuild the atlas. Clips and
// rotations do not nest: starting one ends the one before.
ImU32 toImColor(Color c) {
    const Color32 b = Color32::fromColor(c);
    return IM_COL32(b.r, b.g, b.b, b.a);
}

// ImGui's default for how far a circle's polygon may stray from the circle, in pixels.
constexpr float kCircleMaxError = 0.3f;

}  // namespace

ImGuiPainter::ImGuiPainter(const std::filesystem::path& fontFile)
    : fonts_(fontFile),
      shared_(std::make_unique<ImDrawListSharedData>()),
      drawList_(std::make_unique<ImDrawList>(shared_.get())) {
    shared_->CurveTessellationTol = 1.25f;
    shared_->SetCircleTessellationMaxError(kCircleMaxError);
    // Each reset of the list copies these flags into it. AllowVtxOffset lets a list with 16-bit
    // indices go past 65536 vertices.
    shared_->InitialFlags = ImDrawListFlags_AntiAliasedLines |
                            ImDrawListFlags_AntiAliasedLinesUseTex |
                            ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AllowVtxOffset;
}

// Defined here because the header only declares the two ImGui types, and unique_ptr needs them
// complete to delete them.
ImGuiPainter::~ImGuiPainter() = default;

FontMetrics ImGuiPainter::fontMetrics(float pixelSize) {
    fonts_.request({}, pixelSize);
    // Within a frame the rebuild waits, because vertices already in the list hold texture
    // coordinates into the present atlas.
    if (!isInFrame_) fonts_.rebuildIfNeeded();
    return fonts_.metrics(pixelSize);
}

float ImGuiPainter::textWidth(std::string_view utf8, float pixelSize) {
    fonts_.request(utf8, pixelSize);
    if (!isInFrame_) fonts_.rebuildIfNeeded();
    return fonts_.width(utf8, pixelSize);
}

void* ImGuiPainter::textureFor(const Sprite& sprite) {
    // The pointer only carries the sprite's number and is no address; GlPainter turns it back into
    // a key.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(sprite.id));
}

void ImGuiPainter::beginFrame(Vec2 screenPixels) {
    fonts_.rebuildIfNeeded();
    // A measuring call between frames may already have rebuilt the atlas, so the generation is
    // compared with the last one prepared.
    if (fonts_.generation() != preparedGeneration_) {
        onAtlasChanged();
        preparedGeneration_ = fonts_.generation();
    }
    screen_ = screenPixels;
    const ImFontAtlas& atlas = fonts_.atlas();
    // Plain shapes sample this white texel, so they can share a texture with the text.
    shared_->TexUvWhitePixel = atlas.TexUvWhitePixel;
    shared_->TexUvLines = atlas.TexUvLines;
    shared_->Font = atlas.Fonts.Size > 0 ? atlas.Fonts[0] : nullptr;
    shared_->FontSize = shared_->Font != nullptr ? shared_->Font->FontSize : 0.0f;
    shared_->ClipRectFullscreen = ImVec4(0.0f, 0.0f, screen_.x, screen_.y);
    drawList_->_ResetForNewFrame();
    drawList_->PushTextureID(atlas.TexID);
    drawList_->PushClipRectFullScreen();
    isInFrame_ = true;
    hasClip_ = false;
    rotation_.reset();
}

void ImGuiPainter::endFrame() {
    // A rotation or clip left open is closed here, so that the two pops below match what
    // beginFrame pushed.
    endRotation();
    clearClip();
    drawList_->PopClipRect();
    drawList_->PopTextureID();
    // Popping leaves an empty command behind, which the GL backend would still draw.
    drawList_->_PopUnusedDrawCmd();
    isInFrame_ = false;
}

void ImGuiPainter::fillRect(const UiRect& rect, Color color) {
    if (rect.isEmpty()) return;
    // The flip swaps top and bottom: on a screen 720 high, a rect from y 100 to 150 runs from 570
    // to 620 in ImGui's frame.
    drawList_->AddRectFilled({rect.min.x, screen_.y - rect.max.y},
                             {rect.max.x, screen_.y - rect.min.y}, toImColor(color));
}

void ImGuiPainter::fillRoundedRect(const UiRect& rect, float radiusPixels, Color color) {
    if (rect.isEmpty()) return;
    // Half the shorter side is the largest radius that fits: 15 for a rect of 80 by 30.
    const float radius = clamp(radiusPixels, 0.0f, std::min(rect.width(), rect.height()) * 0.5f);
    drawList_->AddRectFilled({rect.min.x, screen_.y - rect.max.y},
                             {rect.max.x, screen_.y - rect.min.y}, toImColor(color), radius);
}

void ImGuiPainter::fillCircle(Vec2 center, float radiusPixels, Color color) {
    if (!(radiusPixels > 0.0f)) return;
    drawList_->AddCircleFilled({center.x, screen_.y - center.y}, radiusPixels, toImColor(color));
}

void ImGuiPainter::drawImage(const Sprite& sprite, const UiRect& rect, Color tint) {
    if (rect.isEmpty()) return;
    drawList_->AddImage(textureFor(sprite), {rect.min.x, screen_.y - rect.max.y},
                        {rect.max.x, screen_.y - rect.min.y}, {0.0f, 0.0f}, {1.0f, 1.0f},
                        toImColor(tint));
}

void ImGuiPainter::drawText(Vec2 topLeft, std::string_view utf8, float pixelSize, Color color) {
    if (utf8.empty() || !(pixelSize > 0.0f)) return;
    fonts_.request(utf8, pixelSize);
    drawList_->AddText(&fonts_.nearest(pixelSize), pixelSize, {topLeft.x, screen_.y - topLeft.y},
                       toImColor(color), utf8.data(), utf8.data() + utf8.size());
}

void ImGuiPainter::setClip(const UiRect& rect) {
    clearClip();
    // The last argument intersects the rect with the full-screen clip under it.
    drawList_->PushClipRect({rect.min.x, screen_.y - rect.max.y},
                            {rect.max.x, screen_.y - rect.min.y}, true);
    hasClip_ = true;
}

void ImGuiPainter::clearClip() {
    if (!hasClip_) return;
    drawList_->PopClipRect();
    hasClip_ = false;
}

void ImGuiPainter::beginRotation(Vec2 pivot, float degrees) {
    endRotation();
    // Only the place in the vertex buffer is noted; the shapes that follow are written unrotated
    // and turned by endRotation.
    rotation_ = Rotation{drawList_->VtxBuffer.Size, pivot, degrees};
}

void ImGuiPainter::endRotation() {
    if (!rotation_) return;
    // Counter-clockwise with y up is clockwise with ImGui's y down.
    const float radians = -rotation_->degrees * kDegToRad;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const ImVec2 pivot{rotation_->pivot.x, screen_.y - rotation_->pivot.y};
    for (int i = rotation_->firstVertex; i < drawList_->VtxBuffer.Size; ++i) {
        ImVec2& p = drawList_->VtxBuffer[i].pos;
        const float dx = p.x - pivot.x;
        const float dy = p.y - pivot.y;
        // At 90 degrees c is 0 and s is -1, so a point 10 right of the pivot lands 10 above it.
        // Clip rects belong to the commands and are not turned.
        p = {pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c};
    }
    rotation_.reset();
}

}  // namespace velmoro::engine
