// The widget layer's list of components.
#include "engine/ui/ui_components.h"

#include "engine/ui/button.h"
#include "engine/ui/button_shortcut.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/focus_panel.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/steering_wheel.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"

namespace velmoro::engine {

// Ties each widget class to the string that scene data gives as a component's type, so that a
// scene can create it by name; a new widget class needs its own line here, and changing a string
// breaks the scenes that use it.
void registerUiComponents(ComponentRegistry& registry) {
    registry.add<Canvas>("Canvas");
    registry.add<RectTransform>("RectTransform");
    registry.add<CanvasGroup>("CanvasGroup");
    // The one name here that differs from its class: scene data asks for a UiImage as "Image".
    registry.add<UiImage>("Image");
    registry.add<Text>("Text");
    registry.add<Button>("Button");
    registry.add<EventTrigger>("EventTrigger");
    registry.add<ScrollRect>("ScrollRect");
    registry.add<GridLayoutGroup>("GridLayoutGroup");
    registry.add<Slider>("Slider");
    registry.add<SteeringWheel>("SteeringWheel");
    registry.add<FocusPanel>("FocusPanel");
    registry.add<ButtonShortcut>("ButtonShortcut");
}

}  // namespace velmoro::engine
