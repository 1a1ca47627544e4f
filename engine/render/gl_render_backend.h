// GlRenderBackend: the OpenGL 3.3 core renderer (its shaders kept to what OpenGL ES 3.0 also
// runs): a sky gradient, per-pixel lit meshes with one directional light, ambient light and an
// emissive term, a shadow map with filtered edges, textures, and see-through materials drawn
// last.
//
// It draws straight into the window's back buffer and leaves it bound, so widgets drawn with
// OpenGL afterwards land in the same picture, which can be read back until the window swaps.
// Asked to keep the picture, it draws into a framebuffer of its own at the window's drawable
// size instead, which present() copies into the window and which keeps the picture for
// screenshots until the next draw.
// Meshes and textures go to the GPU on first use and are freed some frames after the last
// owner lets go of them. Meshes are drawn instanced, one call per mesh, texture and winding,
// each with the variant of the lit shader that leaves out what it does not need.
// What stands still casts into a static shadow map drawn once and kept while the views stay
// inside it; only the moving casters are drawn each frame, over a copy of it within their
// footprint, so that every pixel looks one map up. Shadow casters draw their mesh's coarser
// shadow stand-in.
#pragma once

#include <memory>

#include "engine/render/render_backend.h"

namespace velmoro::engine {

class Window;

struct GlRenderOptions {
    // Every mesh drawn on its own in distance order, with the one lit shader that does
    // everything, and every view's shadow map drawn whole, with no static map: the plain path
    // the faster ones are checked against.
    bool isPlain = false;
    // The picture drawn into a framebuffer of the renderer's own, so that it can be read after
    // the window swapped (a screenshot at exit). Otherwise it goes straight into the window:
    // no copy each frame, and a software renderer need not build its copying shader.
    bool isPictureKept = false;
};

class GlRenderBackend final : public RenderBackend {
  public:
    // Needs the window's context current; throws WindowError when the renderer cannot start.
    // The backend (and the RenderSystem and World that hold it) must go before the window.
    explicit GlRenderBackend(const Window& window, GlRenderOptions options = {});
    ~GlRenderBackend() override;

    Vec2 viewportSize() const override;
    bool hasPicture() const override { return true; }
    void draw(const RenderFrame& frame) override;
    std::optional<Image> readPicture() override;
    void present() override;

  private:
    struct State;
    const Window& window_;
    std::unique_ptr<State> state_;
};

}  // namespace velmoro::engine
