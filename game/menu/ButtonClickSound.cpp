// Clicking buttons.
#include "game/menu/ButtonClickSound.h"

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"

namespace velmoro {

// Plays the click when a touch in its Began phase lands on an enabled, interactable button,
// polling the input system's touches on each update and asking the event system what lies under
// them.
void ButtonClickSound::describe(engine::ClassBuilder<ButtonClickSound>& c) {
    c.field("click", &ButtonClickSound::click);
}

void ButtonClickSound::update() {
    const auto* input = world().subsystem<engine::InputSystem>();
    const auto* events = world().subsystem<engine::EventSystem>();
    if (input == nullptr || events == nullptr || !click) return;
    for (const engine::Touch& touch : input->touches()) {
        if (touch.phase != engine::TouchPhase::Began) continue;
        const engine::SceneObject* target = events->pressTargetAt(touch.position);
        const auto* button = target != nullptr ? target->getComponent<engine::Button>() : nullptr;
        if (button != nullptr && button->isInteractable && button->enabled()) {
            click->play();
            // One click per update is enough, even when two fingers land on buttons together.
            return;
        }
    }
}

}  // namespace velmoro
