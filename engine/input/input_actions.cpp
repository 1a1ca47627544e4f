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

// Registers the script actions that put keys, axes, pad input and tilt into the world's
// InputSystem. Each action pairs a body with a check that sees only the arguments and returns the
// problem's text, or nothing when they are good. The body tests its arguments again through the
// same helpers, then passes the values on and is done in one call. ctx.fail must not return: the
// lines after it dereference the very value that was just found missing.
InputSystem& inputOf(const ScriptActionContext& ctx) {
    InputSystem* input = ctx.world().subsystem<InputSystem>();
    if (input == nullptr) ctx.fail("this run has no input system");
    return *input;
}

std::optional<std::string> keyProblem(const std::string& name) {
    if (keyFromName(name)) return std::nullopt;
    return fmt::format(
        "'{}' is not a key (A..Z, 0..9, Space, Enter, Escape, Tab, Backspace, LeftArrow, "
        "RightArrow, UpArrow, DownArrow, LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, "
        "RightAlt, F1..F12)",
        name);
}

// A finite number, or nothing for "none"; the problem when the text is neither.
struct ValueArg {
    // Empty both for "none" and for bad text, so problem has to be looked at first.
    std::optional<float> value;
    std::optional<std::string> problem;
};

ValueArg parseValue(const std::string& text) {
    if (text == "none") return {};
    float value = 0.0f;
    const char* end = text.data() + text.size();
    const auto result = fromChars(text.data(), end, value);
    // The number must use up the whole text: "1.5x" stops at the x, short of end, and is refused.
    if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
        return {std::nullopt, fmt::format("'{}' is not a number (or none)", text)};
    }
    return {value, std::nullopt};
}

std::optional<std::string> axisProblem(const std::string& name) {
    if (isAxisName(name)) return std::nullopt;
    return fmt::format("'{}' is not an axis (Horizontal, Vertical, \"Mouse X\", \"Mouse Y\", "
                       "\"Mouse ScrollWheel\")",
                       name);
}

Key keyArg(const ScriptActionContext& ctx) {
    if (const auto problem = keyProblem(ctx.args()[0])) ctx.fail(*problem);
    return *keyFromName(ctx.args()[0]);
}

// An empty result here means "none" and nothing else, since bad text has already failed.
std::optional<float> valueArg(const ScriptActionContext& ctx, std::size_t index) {
    const ValueArg parsed = parseValue(ctx.args()[index]);
    if (parsed.problem) ctx.fail(*parsed.problem);
    return parsed.value;
}

std::optional<std::string> checkKey(const std::vector<std::string>& args) {
    return keyProblem(args[0]);
}

std::optional<std::string> checkPadButton(const std::vector<std::string>& args) {
    if (gamepadButtonFromName(args[0])) return std::nullopt;
    return fmt::format(
        "'{}' is not a pad button (A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, "
        "LeftShoulder, RightShoulder, DPadUp, DPadDown, DPadLeft, DPadRight)",
        args[0]);
}

std::optional<std::string> checkPadAxis(const std::vector<std::string>& args) {
    if (!gamepadAxisFromName(args[0])) {
        return fmt::format(
            "'{}' is not a pad axis (LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger)",
            args[0]);
    }
    // The value is looked at only once the axis name is good, so a line with both wrong reports
    // the name.
    return parseValue(args[1]).problem;
}

// A script that uses the pad plugs one in first (a notice that changes nothing otherwise).
InputSystem& padOf(const ScriptActionContext& ctx) {
    // The argument count picks the check: the button actions take exactly one argument and
    // pad-axis exactly two. A pad action with another count would need its own case here. Checking
    // first means a bad argument plugs no pad in.
    if (const auto problem = ctx.args().size() == 1 ? checkPadButton(ctx.args())
                                                    : checkPadAxis(ctx.args())) {
        ctx.fail(*problem);
    }
    InputSystem& input = inputOf(ctx);
    input.setGamepadConnected(true);
    return input;
}

void addPadButtonAction(ScriptRunner& runner, const char* name, bool isDown) {
    runner.addAction(
        name, 1, 1,
        [isDown](ScriptActionContext& ctx) {
            // padOf is evaluated before the argument of the call, so the button name has been
            // checked by the time it is dereferenced.
            padOf(ctx).pushGamepadButton(*gamepadButtonFromName(ctx.args()[0]), isDown);
            return ActionStatus::Done;
        },
        checkPadButton);
}

}  // namespace

void addInputActions(ScriptRunner& runner) {
    runner.addAction(
        "key-down", 1, 1,
        [](ScriptActionContext& ctx) {
            // Read before the input system is asked for, so a bad key name is the problem reported
            // even in a run without one.
            const Key key = keyArg(ctx);
            inputOf(ctx).pushKey(key, true);
            return ActionStatus::Done;
        },
        checkKey);
    runner.addAction(
        "key-up", 1, 1,
        [](ScriptActionContext& ctx) {
            const Key key = keyArg(ctx);
            inputOf(ctx).pushKey(key, false);
            return ActionStatus::Done;
        },
        checkKey);
    runner.addAction(
        "axis", 2, 2,
        [](ScriptActionContext& ctx) {
            if (const auto problem = axisProblem(ctx.args()[0])) ctx.fail(*problem);
            const std::optional<float> value = valueArg(ctx, 1);
            // "none" arrives as an empty value, not as 0, so holdAxis can tell the two apart.
            inputOf(ctx).holdAxis(ctx.args()[0], value);
            return ActionStatus::Done;
        },
        [](const std::vector<std::string>& args) {
            const auto problem = axisProblem(args[0]);
            return problem ? problem : parseValue(args[1]).problem;
        });
    addPadButtonAction(runner, "pad-down", true);
    addPadButtonAction(runner, "pad-up", false);
    runner.addAction(
        "pad-axis", 2, 2,
        [](ScriptActionContext& ctx) {
            // Has to come first: it checks both arguments, which makes the dereference of the axis
            // name below valid.
            InputSystem& input = padOf(ctx);
            // Unlike axis and tilt, "none" is turned into 0 here.
            input.setGamepadAxis(*gamepadAxisFromName(ctx.args()[0]),
                                 valueArg(ctx, 1).value_or(0.0f));
            return ActionStatus::Done;
        },
        checkPadAxis);
    runner.addAction(
        "tilt", 1, 1,
        [](ScriptActionContext& ctx) {
            const std::optional<float> value = valueArg(ctx, 0);
            // As with axis, "none" is passed on as an empty value.
            inputOf(ctx).holdTilt(value);
            return ActionStatus::Done;
        },
        [](const std::vector<std::string>& args) { return parseValue(args[0]).problem; });
}

}  // namespace velmoro::engine
