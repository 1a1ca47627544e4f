// Drawing the canvases.
#include "engine/ui/ui_system.h"

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"

namespace velmoro::engine {

// Turns the canvases' layout into painter calls, once per frame. Render chooses the layout first,
// because tinting, text preparation and drawing all walk that one list through layout_. Tints are
// stamped with the frame number that draw later hands to the images, so both steps must get the
// same number. Measuring is finished before draw opens the painter's frame. Sprites load while
// images draw, which is why their errors are collected last.
UiSystem::UiSystem(std::unique_ptr<Painter2D> painter, std::filesystem::path spriteDirectory)
    : painter_(std::move(painter)), sprites_(std::move(spriteDirectory)) {}

void UiSystem::render(World& world) {
    if (EventSystem* events = world.subsystem<EventSystem>()) {
        layout_ = &events->refreshLayout(world);
    } else {
        const InputSystem* input = world.subsystem<InputSystem>();
        ownLayout_.update(world, input != nullptr ? input->screenSize() : Vec2(0.0f));
        layout_ = &ownLayout_;
    }
    const std::int64_t frame = world.time().frameCount();
    if (painter_->draws()) {
        tintButtons(frame);
        prepareText();
    }
    draw(frame);
    const auto& errors = sprites_.errors();
    // The index lives on between frames, so an error is logged once: with 2 already reported and 3
    // in the list, only errors[2] is written.
    for (; reportedSpriteErrors_ < errors.size(); ++reportedSpriteErrors_) {
        world.log().warning(errors[reportedSpriteErrors_]);
    }
}

void UiSystem::tintButtons(std::int64_t frame) {
    for (const LaidOutWidget& w : layout_->widgets()) {
        if (w.button == nullptr || !w.button->enabled()) continue;
        UiImage* target = w.button->targetGraphic.get();
        // Without a target of its own, a button tints the image on its own widget. A target may
        // sit anywhere in the list, even before the button, so all tints are set before the first
        // widget draws.
        if (target == nullptr) target = w.image;
        if (target != nullptr) target->setStateTint(w.button->stateColor(), frame);
    }
}

void UiSystem::prepareText() {
    Painter2D& painter = *painter_;
    // Everything new is asked for first, so that the font is rasterised once for all of it. A
    // glyph or text that has not changed keeps its measures and is not looked at again.
    staleTexts_.clear();
    for (const LaidOutWidget& w : layout_->widgets()) {
        if (!w.isVisible()) continue;
        if (w.image != nullptr && w.image->enabled() && w.image->needsPrepare(w.screen.size())) {
            painter.requestText(w.image->glyph, w.screen.height());
        }
        if (w.text != nullptr && w.text->enabled() &&
            w.text->needsLayout(w.screen.size(), w.pixelsPerUnit.y)) {
            w.text->requestGlyphs(painter, w.pixelsPerUnit.y);
            // Points into the layout's list, so it holds only until the layout is next updated;
            // the last loop below uses it within this call.
            staleTexts_.push_back(&w);
        }
    }
    for (const LaidOutWidget& w : layout_->widgets()) {
        if (w.isVisible() && w.image != nullptr && w.image->enabled()) {
            w.image->prepare(painter, w.screen.size());
        }
    }
    for (const LaidOutWidget* w : staleTexts_) {
        w->text->prepare(painter, w->screen.size(), w->pixelsPerUnit.y);
    }
}

void UiSystem::draw(std::int64_t frame) {
    Painter2D& painter = *painter_;
    painter.beginFrame(layout_->screenSize());
    if (!painter.draws()) {
        painter.endFrame();
        return;
    }
    const UiRect fullScreen{{0.0f, 0.0f}, layout_->screenSize()};
    UiRect clip = fullScreen;
    // Each widget's fade: its own groups' alpha times the one above it (worked out down the list,
    // parents first, rather than walking up from every widget).
    const std::vector<LaidOutWidget>& widgets = layout_->widgets();
    const bool isAnyFaded = CanvasGroup::anyExist();
    alphas_.assign(isAnyFaded ? widgets.size() : 0, 1.0f);
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const LaidOutWidget& w = widgets[i];
        if (isAnyFaded) {
            const SceneObject* above = w.object->parent();
            // Reads the parent's entry, so parents must come before their children in the list. A
            // parent at 0.5 and an own group at 0.4 give 0.2. A widget without a laid-out parent
            // takes its start from the scene object above it.
            alphas_[i] = w.parent != LaidOutWidget::kNoParent ? alphas_[w.parent]
                         : above != nullptr                   ? groupAlpha(*above)
                                                              : 1.0f;
            if (w.hasGroup) alphas_[i] *= ownGroupAlpha(*w.object);
        }
        // Comes after the fade is worked out, because the children of a widget that is not drawn
        // still read its entry.
        if (!w.isVisible()) continue;
        const bool hasImage = w.image != nullptr && w.image->enabled();
        const bool hasText = w.text != nullptr && w.text->enabled();
        if (!hasImage && !hasText) continue;
        const float alpha = isAnyFaded ? alphas_[i] : 1.0f;
        if (alpha <= 0.0f) continue;
        // The clip is passed on only when it changes, and only for widgets that really draw, so
        // neighbours with the same clip share one setting.
        if (w.clip != clip) {
            if (w.clip == fullScreen) {
                painter.clearClip();
            } else {
                painter.setClip(w.clip);
            }
            clip = w.clip;
        }
        const float rotation = w.rect != nullptr ? w.rect->rotation() : 0.0f;
        // Opened around both image and text, so they turn together about the widget's pivot; the
        // same test closes it below.
        if (rotation != 0.0f) painter.beginRotation(w.pivot, rotation);
        FadedPainter faded(painter, alpha);
        // The fading wrapper is used only below full alpha; otherwise the painter is called
        // directly.
        Painter2D& target = alpha < 1.0f ? faded : painter;
        if (hasImage) w.image->draw(target, w.screen, w.pixelsPerUnit.y, sprites_, frame);
        if (hasText) w.text->draw(target, w.screen);
        if (rotation != 0.0f) painter.endRotation();
    }
    painter.endFrame();
}

}  // namespace velmoro::engine
