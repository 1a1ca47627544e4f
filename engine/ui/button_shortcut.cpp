// Shortcut keys and pad buttons of buttons.
#include "engine/ui/button_shortcut.h"

#include <string>
#include <string_view>

namespace velmoro::engine {

namespace {

// A name read through fromName; a clear message listing the names otherwise.
template <class E>
void loadByName(std::optional<E>& out, const DataValue& v, LoadContext& ctx,
                std::optional<E> (*fromName)(std::string_view), std::string_view names) {
    // Leaves out untouched unless v is a string that fromName knows; a wrong kind and an unknown
    // name both fall through to the one failure below.
    if (v.isString()) {
        if (const std::optional<E> found = fromName(v.asString())) {
            out = found;
            return;
        }
    }
    // A string is quoted as it was written, anything else is named by its kind, so "Q7" ends the
    // message with found "Q7".
    ctx.fail("expected " + std::string(names) + ", found " +
             (v.isString() ? "\"" + v.asString() + "\"" : std::string(v.kindName())));
}

}  // namespace

void FieldCodec<std::optional<Key>>::load(std::optional<Key>& out, const DataValue& v,
                                          LoadContext& ctx) {
    loadByName(out, v, ctx, &keyFromName,
               "a key name (A..Z, 0..9, Space, Enter, Escape, Tab, Backspace, the arrows, "
               "F1..F12)");
}

DataValue FieldCodec<std::optional<Key>>::dump(const std::optional<Key>& key) {
    // An unset key has no name to write, and keyName needs a real key, so a default DataValue
    // stands for it.
    if (!key) return DataValue();
    return std::string(keyName(*key));
}

void FieldCodec<std::optional<GamepadButton>>::load(std::optional<GamepadButton>& out,
                                                    const DataValue& v, LoadContext& ctx) {
    loadByName(out, v, ctx, &gamepadButtonFromName,
               "a pad button (A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, "
               "LeftShoulder, RightShoulder, DPadUp, DPadDown, DPadLeft, DPadRight)");
}

DataValue FieldCodec<std::optional<GamepadButton>>::dump(
    const std::optional<GamepadButton>& button) {
    // Tested first because dereferencing an empty optional is undefined.
    if (!button) return DataValue();
    return std::string(gamepadButtonName(*button));
}

void ButtonShortcut::describe(ClassBuilder<ButtonShortcut>& c) {
    c.field("key", &ButtonShortcut::key);
    c.field("padButton", &ButtonShortcut::padButton);
}

bool ButtonShortcut::isTriggered(const InputSystem& input) const {
    // Each optional is tested before it is read, so an unset half counts as not pressed and a
    // shortcut with neither set never triggers.
    return (key && input.getKeyDown(*key)) || (padButton && input.getGamepadButtonDown(*padButton));
}

}  // namespace velmoro::engine
