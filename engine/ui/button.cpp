// Buttons: colour sets and state.
#include "engine/ui/button.h"

#include "engine/ui/ui_image.h"

namespace velmoro::engine {

// Loads and dumps a button's colour set and picks the tint that goes with its current state.
// Loading writes just the keys present, so the others keep what out already held, and it refuses
// unknown ones. state() reduces the interactable flag and the private press and hover flags to one
// value, which stateColor() maps to a member of colors.
void FieldCodec<ColorBlock>::load(ColorBlock& out, const DataValue& v, LoadContext& ctx) {
    if (!v.isMap())
        ctx.fail("expected a colour set {\"normal\": ..., \"pressed\": ...}, found " +
                 std::string(v.kindName()));
    for (const auto& [key, value] : v.asMap()) {
        Color* target = key == "normal"        ? &out.normal
                        : key == "highlighted" ? &out.highlighted
                        : key == "pressed"     ? &out.pressed
                        : key == "disabled"    ? &out.disabled
                                               : nullptr;
        // The load below dereferences target, so this branch relies on ctx.fail not returning.
        if (target == nullptr) {
            ctx.fail("a colour set has normal, highlighted, pressed and disabled, not '" + key +
                     "'");
        }
        FieldCodec<Color>::load(*target, value, ctx);
    }
}

DataValue FieldCodec<ColorBlock>::dump(const ColorBlock& c) {
    DataValue::Map map;
    map.emplace_back("normal", FieldCodec<Color>::dump(c.normal));
    map.emplace_back("highlighted", FieldCodec<Color>::dump(c.highlighted));
    map.emplace_back("pressed", FieldCodec<Color>::dump(c.pressed));
    map.emplace_back("disabled", FieldCodec<Color>::dump(c.disabled));
    return map;
}

void Button::describe(ClassBuilder<Button>& c) {
    c.field("isInteractable", &Button::isInteractable);
    c.field("colors", &Button::colors);
    c.field("targetGraphic", &Button::targetGraphic);
    c.field("onClick", &Button::onClick);
}

// The order of the tests is the priority: a button both pressed and hovered is Pressed, and one
// that is not interactable is Disabled whatever the pointer does.
Button::State Button::state() const {
    if (!isInteractable) return State::Disabled;
    if (isPressed_) return State::Pressed;
    if (isHovered_) return State::Highlighted;
    return State::Normal;
}

Color Button::stateColor() const {
    switch (state()) {
        case State::Normal:
            return colors.normal;
        case State::Highlighted:
            return colors.highlighted;
        case State::Pressed:
            return colors.pressed;
        case State::Disabled:
            return colors.disabled;
    }
    return colors.normal;
}

}  // namespace velmoro::engine
