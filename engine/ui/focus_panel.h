// FocusPanel: marks a panel that the keyboard and a gamepad can work. While it is the frontmost
// active panel on screen, the arrow keys, the D-pad and the left stick move the focus among the
// interactable buttons inside it (not those of a panel inside it), Enter, Space and pad A press
// the focused one, and Escape and pad B press its back button.
//
//   {"type": "FocusPanel", "firstSelected": "./Window/Continue", "backButton": "./Window/Home"}
//
// A panel that is not navigable (a level's HUD, where the same keys drive) takes no focus; its
// back button and its buttons' shortcuts still work while it is in front.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"

namespace velmoro::engine {

class Button;

class FocusPanel : public Component {
  public:
    // Focused when the panel comes to the front; null: the button it had last, else the
    // topmost, leftmost one.
    Ref<Button> firstSelected;
    // Pressed by Escape and pad B; null: going back does nothing here.
    Ref<Button> backButton;
    bool isNavigable = true;

    static void describe(ClassBuilder<FocusPanel>& c);
};

}  // namespace velmoro::engine
