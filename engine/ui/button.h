// Button: a widget that runs its click handlers when a finger that went down on it comes up on
// it, tinting its image by state (normal, highlighted under the mouse, pressed, disabled).
//
//   {"type": "Button", "isInteractable": false,
//    "colors": {"normal": "#FFFFFF", "pressed": [0.7, 0.7, 0.7]},
//    "onClick": [{"target": "/", "component": "MainMenu", "method": "_load_level"}]}
#pragma once

#include "engine/core/component.h"
#include "engine/core/field_codecs.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/math/color.h"

namespace velmoro::engine {

class UiImage;

// The tints of a button's states, multiplied into its image's colour.
struct ColorBlock {
    Color normal = kWhite;
    Color highlighted{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressed{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    friend bool operator==(const ColorBlock&, const ColorBlock&) = default;
};

// {"normal": colour, "highlighted": ..., "pressed": ..., "disabled": ...}; keys left out keep
// their defaults.
template <>
struct FieldCodec<ColorBlock> : PlainCodec<ColorBlock> {
    static void load(ColorBlock& out, const DataValue& v, LoadContext& ctx);
    static DataValue dump(const ColorBlock& c);
};

class Button : public Component {
  public:
    enum class State { Normal, Highlighted, Pressed, Disabled };

    bool isInteractable = true;
    ColorBlock colors;
    Ref<UiImage> targetGraphic;  // the image tinted; null: the Image on this object
    // Each handler once: binding the same method with the same argument again adds nothing.
    EventList onClick;

    static void describe(ClassBuilder<Button>& c);

    void setNormalColor(Color c) { colors.normal = c; }
    State state() const;
    Color stateColor() const;

  private:
    friend class EventSystem;

    bool isPressed_ = false;  // a finger that went down on it is on it
    bool isHovered_ = false;  // the mouse pointer is on it
};

}  // namespace velmoro::engine
