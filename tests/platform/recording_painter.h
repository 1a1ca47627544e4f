// A painter that writes down what it is asked to draw, for checking what goes on screen and in
// which order.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/painter_2d.h"

namespace velmoro::platform::testing {

class RecordingPainter final : public engine::Painter2D {
  public:
    // Writes "begin", "end", "rect", "rounded", "circle", "image", "clip", "unclip" and
    // "text:<text>" to out.
    explicit RecordingPainter(std::vector<std::string>& out) : calls_(out) {}

    engine::FontMetrics fontMetrics(float pixelSize) override {
        return {pixelSize * 0.8f, pixelSize * 0.2f};
    }
    float textWidth(std::string_view utf8, float pixelSize) override {
        return static_cast<float>(utf8.size()) * pixelSize * 0.5f;
    }
    void beginFrame(engine::Vec2) override { add("begin"); }
    void endFrame() override { add("end"); }
    void fillRect(const engine::UiRect&, engine::Color) override { add("rect"); }
    void fillRoundedRect(const engine::UiRect&, float, engine::Color) override { add("rounded"); }
    void fillCircle(engine::Vec2, float, engine::Color) override { add("circle"); }
    void drawImage(const engine::Sprite&, const engine::UiRect&, engine::Color) override {
        add("image");
    }
    void drawText(engine::Vec2, std::string_view utf8, float, engine::Color) override {
        add("text:" + std::string(utf8));
    }
    void setClip(const engine::UiRect&) override { add("clip"); }
    void clearClip() override { add("unclip"); }
    void beginRotation(engine::Vec2, float) override {}
    void endRotation() override {}

  private:
    void add(std::string call) { calls_.push_back(std::move(call)); }

    std::vector<std::string>& calls_;
};

}  // namespace velmoro::platform::testing
