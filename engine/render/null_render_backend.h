// NullRenderBackend: the headless renderer — a fixed picture size for the cameras' conversions,
// and no picture. The renderer still gathers each frame for tests to inspect, unless the
// backend is made without that (a headless run of the game draws nothing and looks at nothing).
#pragma once

#include "engine/render/render_backend.h"

namespace velmoro::engine {

class NullRenderBackend final : public RenderBackend {
  public:
    enum class Frames { Gathered, Skipped };
    explicit NullRenderBackend(Vec2 size = {1280.0f, 720.0f}, Frames frames = Frames::Gathered)
        : size_(size), frames_(frames) {}

    Vec2 viewportSize() const override { return size_; }
    bool hasPicture() const override { return false; }
    void draw(const RenderFrame&) override {}
    bool wantsFrames() const override { return frames_ == Frames::Gathered; }
    std::optional<Image> readPicture() override { return std::nullopt; }
    void present() override {}

  private:
    Vec2 size_;
    Frames frames_;
};

}  // namespace velmoro::engine
