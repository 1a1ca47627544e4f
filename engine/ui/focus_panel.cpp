// FocusPanel's scene-data fields.
#include "engine/ui/focus_panel.h"

#include "engine/ui/button.h"

namespace velmoro::engine {

void FocusPanel::describe(ClassBuilder<FocusPanel>& c) {
    // These strings are the keys written in scene data, so renaming one breaks the scenes that set
    // it.
    c.field("firstSelected", &FocusPanel::firstSelected);
    c.field("backButton", &FocusPanel::backButton);
    c.field("isNavigable", &FocusPanel::isNavigable);
}

}  // namespace velmoro::engine
