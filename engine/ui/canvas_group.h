// CanvasGroup: fades a widget and everything below it as one. Its alpha multiplies the opacity
// of every image and text of the subtree when they are drawn; it changes nothing else: a faded
// control still takes touches and keeps its active state.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/painter_2d.h"

namespace velmoro::engine {

class SceneObject;

class CanvasGroup final : public Component {
  public:
    float alpha = 1.0f;  // 0 invisible .. 1 as authored; clamped when drawn

    CanvasGroup();
    ~CanvasGroup() override;
    CanvasGroup(const CanvasGroup&) = delete;
    CanvasGroup& operator=(const CanvasGroup&) = delete;

    static void describe(ClassBuilder<CanvasGroup>& c);

    // Whether any group exists at all, so that drawing can skip the walk up the tree.
    static bool anyExist() { return liveCount_ > 0; }

  private:
    static int liveCount_;
};

// The product of the alphas of the enabled groups on the object and its ancestors (1 with none).
float groupAlpha(const SceneObject& object);
// The same of the groups on the object alone.
float ownGroupAlpha(const SceneObject& object);

// Draws through another painter with the alpha of every colour multiplied by a factor.
class FadedPainter final : public Painter2D {
  public:
    FadedPainter(Painter2D& inner, float alpha) : inner_(inner), alpha_(alpha) {}

    void requestText(std::string_view utf8, float pixelSize) override {
        inner_.requestText(utf8, pixelSize);
    }
    FontMetrics fontMetrics(float pixelSize) override { return inner_.fontMetrics(pixelSize); }
    float textWidth(std::string_view utf8, float pixelSize) override {
        return inner_.textWidth(utf8, pixelSize);
    }
    void beginFrame(Vec2 screenPixels) override { inner_.beginFrame(screenPixels); }
    void endFrame() override { inner_.endFrame(); }
    void fillRect(const UiRect& rect, Color color) override;
    void fillRoundedRect(const UiRect& rect, float radiusPixels, Color color) override;
    void fillCircle(Vec2 center, float radiusPixels, Color color) override;
    void drawImage(const Sprite& sprite, const UiRect& rect, Color tint) override;
    void drawText(Vec2 topLeft, std::string_view utf8, float pixelSize, Color color) override;
    void setClip(const UiRect& rect) override { inner_.setClip(rect); }
    void clearClip() override { inner_.clearClip(); }
    void beginRotation(Vec2 pivot, float degrees) override { inner_.beginRotation(pivot, degrees); }
    void endRotation() override { inner_.endRotation(); }

  private:
    Color faded(Color c) const {
        c.a *= alpha_;
        return c;
    }

    Painter2D& inner_;
    float alpha_;
};

}  // namespace velmoro::engine
