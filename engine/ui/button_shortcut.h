// ButtonShortcut: a key and a pad button that click the button on its object while the button's
// panel (its nearest FocusPanel) is the frontmost one, whether or not it has the focus: the
// camera view on C and pad Y in a level, pause and resume on pad Start.
//
//   {"type": "ButtonShortcut", "key": "C", "padButton": "Y"}
#pragma once

#include <optional>

#include "engine/core/component.h"
#include "engine/core/field_codecs.h"
#include "engine/core/reflection.h"
#include "engine/input/input_system.h"

namespace velmoro::engine {

// A key by its script name ("C", "Escape", "F1").
template <>
struct FieldCodec<std::optional<Key>> : PlainCodec<std::optional<Key>> {
    static void load(std::optional<Key>& out, const DataValue& v, LoadContext& ctx);
    static DataValue dump(const std::optional<Key>& key);
};

// A pad button by its script name ("A", "Start", "DPadUp").
template <>
struct FieldCodec<std::optional<GamepadButton>> : PlainCodec<std::optional<GamepadButton>> {
    static void load(std::optional<GamepadButton>& out, const DataValue& v, LoadContext& ctx);
    static DataValue dump(const std::optional<GamepadButton>& button);
};

class ButtonShortcut : public Component {
  public:
    std::optional<Key> key;
    std::optional<GamepadButton> padButton;

    static void describe(ClassBuilder<ButtonShortcut>& c);

    // The key or the pad button went down this frame.
    bool isTriggered(const InputSystem& input) const;
};

}  // namespace velmoro::engine
