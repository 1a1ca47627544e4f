// Group fading of widgets.
#include "engine/ui/canvas_group.h"

#include "engine/core/field_codecs.h"
#include "engine/core/scene_object.h"
#include "engine/math/scalar.h"

namespace velmoro::engine {

// Computes how far a widget is faded and applies such a factor to drawing. groupAlpha() multiplies
// ownGroupAlpha() over the object and its ancestors, and FadedPainter scales the alpha of each
// colour before handing the call to the inner painter. liveCount_ is kept by the constructor and
// destructor so that the walk is skipped while no group exists.
int CanvasGroup::liveCount_ = 0;

CanvasGroup::CanvasGroup() {
    ++liveCount_;
}

CanvasGroup::~CanvasGroup() {
    --liveCount_;
}

void CanvasGroup::describe(ClassBuilder<CanvasGroup>& c) {
    c.field("alpha", &CanvasGroup::alpha);
}

float groupAlpha(const SceneObject& object) {
    if (!CanvasGroup::anyExist()) return 1.0f;
    float alpha = 1.0f;
    // Alphas of 0.5 on the object and 0.5 on its parent give 0.25.
    for (const SceneObject* o = &object; o != nullptr; o = o->parent()) alpha *= ownGroupAlpha(*o);
    return alpha;
}

float ownGroupAlpha(const SceneObject& object) {
    float alpha = 1.0f;
    // Asked for every faded widget in every frame: no list is made.
    for (const auto& c : object.components()) {
        const CanvasGroup* group = SceneObject::as<CanvasGroup>(*c);
        // A disabled group counts as 1; clamping turns 1.5 into 1, so a group cannot raise
        // opacity.
        if (group != nullptr && group->enabled()) alpha *= clamp01(group->alpha);
    }
    return alpha;
}

void FadedPainter::fillRect(const UiRect& rect, Color color) {
    inner_.fillRect(rect, faded(color));
}

void FadedPainter::fillRoundedRect(const UiRect& rect, float radiusPixels, Color color) {
    inner_.fillRoundedRect(rect, radiusPixels, faded(color));
}

void FadedPainter::fillCircle(Vec2 center, float radiusPixels, Color color) {
    inner_.fillCircle(center, radiusPixels, faded(color));
}

void FadedPainter::drawImage(const Sprite& sprite, const UiRect& rect, Color tint) {
    inner_.drawImage(sprite, rect, faded(tint));
}

void FadedPainter::drawText(Vec2 topLeft, std::string_view utf8, float pixelSize, Color color) {
    inner_.drawText(topLeft, utf8, pixelSize, faded(color));
}

}  // namespace velmoro::engine
