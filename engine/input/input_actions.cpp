// The input script actions.
#include "engine/input/input_actions.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "engine/core/portability.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/script/script_runner.h"

namespace velmoro::engine {
namespace {

InputSystem& inputOf(const ScriptActionContext& ctx) {
    InputSystem* input = ctx.world().subsystem<InputSystem>();
    if (input == nullptr) ctx.fail("this run has no input system");
    return *input;
}

Key keyArg(const ScriptActionContext& ctx) {
    const std::string& name = ctx.args()[0];
    const std::optional<Key> key = keyFromName(name);
    if (!key) {
        ctx.fail(
            fmt::format("'{}' is not a key (A..Z, 0..9, Space, Enter, Escape, Tab, "
                        "Backspace, LeftArrow, RightArrow, UpArrow, DownArrow, LeftShift, "
                        "RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt, F1..F12)",
                        name));
    }
    return *key;
}

// A finite number, or nothing for "none".
std::optional<float> valueArg(const ScriptActionContext& ctx, std::size_t index) {
    const std::string& text = ctx.args()[index];
    if (text == "none") return std::nullopt;
    float value = 0.0f;
    const char* end = text.data() + text.size();
    const auto result = fromChars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
        ctx.fail(fmt::format("'{}' is not a number (or none)", text));
    }
    return value;
}

}  // namespace

void addInputActions(ScriptRunner& runner) {
    runner.addAction("key-down", 1, 1, [](ScriptActionContext& ctx) {
        const Key key = keyArg(ctx);
        inputOf(ctx).pushKey(key, true);
        return ActionStatus::Done;
    });
    runner.addAction("key-up", 1, 1, [](ScriptActionContext& ctx) {
        const Key key = keyArg(ctx);
        inputOf(ctx).pushKey(key, false);
        return ActionStatus::Done;
    });
    runner.addAction("axis", 2, 2, [](ScriptActionContext& ctx) {
        const std::optional<float> value = valueArg(ctx, 1);
        inputOf(ctx).holdAxis(ctx.args()[0], value);
        return ActionStatus::Done;
    });
    runner.addAction("tilt", 1, 1, [](ScriptActionContext& ctx) {
        const std::optional<float> value = valueArg(ctx, 0);
        inputOf(ctx).holdTilt(value);
        return ActionStatus::Done;
    });
}

}  // namespace velmoro::engine
