// NullRenderBackend: the headless renderer — a fixed picture size for the cameras' conversions,
// and no picture.
#pragma once

#include "engine/render/render_backend.h"

namespace velmoro::engine {

class NullRenderBackend final : public RenderBackend {
  public:
    explicit NullRenderBackend(Vec2 size = {1280.0f, 720.0f}) : size_(size) {}

    Vec2 viewportSize() const override { return size_; }
    bool hasPicture() const override { return false; }
    void draw(const RenderFrame&) override {}
    std::optional<Image> readPicture() override { return std::nullopt; }
    void present() override {}

  private:
    Vec2 size_;
};

}  // namespace velmoro::engine
