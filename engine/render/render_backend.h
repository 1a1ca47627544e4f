// RenderBackend: what a renderer must provide — the OpenGL one and the null (headless) one.
// The RenderSystem decides what is drawn (cameras, culling, the light, shadow casters) and
// hands each backend the same RenderFrame.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/math/color.h"
#include "engine/mesh/mesh_data.h"
#include "engine/render/image.h"
#include "engine/render/material.h"

namespace velmoro::engine {

// Texels along each side of a shadow map; the shadow box moves in steps of one texel.
inline constexpr int kShadowMapSize = 2048;

// One mesh to draw, valid for the frame it is handed in.
struct DrawItem {
    MeshHandle mesh;
    glm::mat4 model{1.0f};               // object to world, scale included
    const Material* material = nullptr;  // null: plain white
};

struct FrameLight {
    bool isPresent = false;    // no light: ambient only
    Vec3 direction{0, -1, 0};  // unit, the way the light travels
    Color color = kWhite;      // already multiplied by the intensity
    Color ambient;
    float shadowStrength = 0.0f;  // 0..1
};

// The shadow map of one camera's view: an orthographic box along the light.
struct FrameShadow {
    glm::mat4 viewProjection{1.0f};      // world to the light's clip space
    float texelSize = 0.0f;              // m across one texel of the map
    float depthLimit = 1.0f;             // map depth (0..1) beyond which nothing is shadowed
    std::vector<std::uint32_t> casters;  // indices into RenderFrame::items
    // When the view's box lies inside the frame's static map (same texels, same depth range) and
    // its moving casters' footprint is small: the static casters come from the static map, and
    // only the moving ones are drawn for this view, over a copy of it within their footprint.
    // Otherwise the view's own map holds every caster, with the same matrix.
    bool isInStaticMap = false;
    glm::vec4 staticBounds{0.0f, 0.0f, 1.0f, 1.0f};  // the box in the static map's coordinates
    std::vector<std::uint32_t> movingCasters;       // indices into RenderFrame::items
    // The part of the static map the moving casters' shadows fall in, in its texels.
    glm::ivec2 movingCorner{0, 0};
    glm::ivec2 movingTexels{0, 0};
};

// The most texels along each side the moving casters' footprint may cover (on the views' texel
// grid) for them to be drawn over the static map: a car and what moves near it. Casters spread
// wider make the view draw a shadow map of its own.
inline constexpr int kMostMovingTexels = 512;

// Texels along each side of the static shadow map.
inline constexpr int kStaticShadowMapSize = 2 * kShadowMapSize;

// The shadow map of what stands still, shared by the frames of a level: a box along the light
// twice a view's box across, on the same texel grid and depth range as the views inside it.
struct StaticShadow {
    glm::mat4 viewProjection{1.0f};      // world to the static map's clip space
    std::vector<std::uint32_t> casters;  // indices into RenderFrame::items
    std::uint64_t generation = 0;        // changes whenever the map must be drawn again
};

struct FrameCamera {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    Vec3 position{0.0f};
    Color skyTop;
    Color skyHorizon;
    Color skyGround;
    std::vector<std::uint32_t> visible;  // indices into RenderFrame::items, inside the frustum
    std::optional<FrameShadow> shadow;   // none: no shadows in this view
};

struct RenderFrame {
    std::vector<DrawItem> items;
    FrameLight light;
    std::vector<FrameCamera> cameras;  // in drawing order (rising depth)
    std::optional<StaticShadow> staticShadow;  // none: every view draws its own shadow map
};

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;

    // The picture's size in pixels (a window's drawable area).
    virtual Vec2 viewportSize() const = 0;
    // Whether the backend makes a picture that can be read back.
    virtual bool hasPicture() const = 0;
    // Draws the 3D picture. Its target stays bound afterwards, so that widgets drawn with
    // OpenGL in the same frame land on top of it.
    virtual void draw(const RenderFrame& frame) = 0;
    // Whether the frame is wanted at all; a backend that neither draws it nor has it inspected
    // spares the renderer gathering it.
    virtual bool wantsFrames() const { return true; }
    // The picture last finished (3D and what was drawn on top), or nothing.
    virtual std::optional<Image> readPicture() = 0;
    // Hands the finished picture to the window; called once a frame, before the app swaps.
    virtual void present() = 0;
};

}  // namespace velmoro::engine
