// Fading the on-screen controls in keyboard mode.
#include "game/level/ControlsFade.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/event_system.h"
#include "game/level/GameManager.h"

namespace velmoro {

// Fades groups of on-screen controls in or out a step per frame. In desktop mode they fade out
// until isPressOnControls reports a press; update then sets isRevealed_ and does not clear it, so
// later frames skip the press test.
void ControlsFade::describe(engine::ClassBuilder<ControlsFade>& c) {
    c.field("groups", &ControlsFade::groups).field("fadeSeconds", &ControlsFade::fadeSeconds);
}

bool ControlsFade::isPressOnControls() const {
    const auto* input = world().subsystem<engine::InputSystem>();
    if (input == nullptr) return false;
    const auto* events = world().subsystem<engine::EventSystem>();
    for (const engine::Touch& touch : input->touches()) {
        if (touch.phase != engine::TouchPhase::Began) continue;
        // A real finger counts wherever it lands; only a mouse press has to hit a group.
        if (touch.fingerId != engine::InputSystem::kMouseFinger) return true;
        const engine::SceneObject* hit =
            events != nullptr ? events->pressTargetAt(touch.position) : nullptr;
        // The press may land on a child of a group, so its ancestors are tried too.
        for (; hit != nullptr; hit = hit->parent()) {
            for (const engine::Ref<engine::CanvasGroup>& group : groups) {
                if (group && &group->object() == hit) return true;
            }
        }
    }
    return false;
}

void ControlsFade::update() {
    if (!isRevealed_ && isPressOnControls()) isRevealed_ = true;
    const float target = !GameManager::isDesktopMode || isRevealed_ ? 1.0f : 0.0f;
    // Unscaled time keeps the fade independent of the game's time scale. A fadeSeconds of 0.5
    // gives 1/30 per frame at 60 frames per second.
    const float step =
        fadeSeconds > 0.0f ? world().time().unscaledDeltaTime() / fadeSeconds : 1.0f;
    for (const engine::Ref<engine::CanvasGroup>& group : groups) {
        if (!group) continue;
        const float a = group->alpha;
        group->alpha = a < target ? std::min(target, a + step) : std::max(target, a - step);
    }
}

}  // namespace velmoro
