// The script actions every run has: the clock, focus, stored values, scenes, dumps, quitting.
#include <charconv>
#include <cmath>
#include <fstream>

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/core/portability.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/tree_dump.h"
#include "engine/script/script_runner.h"

namespace velmoro::engine {
namespace {

// Defines the core script actions and hands them to a ScriptRunner. A handler reads its arguments
// from the context and acts on the world, then returns Done, or Waiting to be called again later.
// Failures leave through ctx.fail or ctx.expectFailed, which throw, so the code after them can
// rely on the check having passed. Numbers must fill the whole argument: "12" parses, "12x" and an
// empty text do not.
template <class T>
bool parseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    const auto result = fromChars(text.data(), end, out);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// Expects op to be one of the six comparisons, since whatever is not matched above the last line
// counts as ">=". expectPref checks this first.
template <class T>
bool compare(const T& actual, const std::string& op, const T& expected) {
    if (op == "=") return actual == expected;
    if (op == "!=") return actual != expected;
    if (op == "<") return actual < expected;
    if (op == "<=") return actual <= expected;
    if (op == ">") return actual > expected;
    return actual >= expected;
}

// Compares a stored preference with the expected text, as in "expect pref coins >= 5". Text that
// does not suit the stored type is a failed action; a comparison that does not hold is a failed
// expectation, with its own exit code.
ActionStatus expectPref(ScriptActionContext& ctx) {
    const std::string& key = ctx.args()[0];
    const std::string& op = ctx.args()[1];
    const std::string& text = ctx.args()[2];
    if (op != "=" && op != "!=" && op != "<" && op != "<=" && op != ">" && op != ">=") {
        ctx.fail(fmt::format("'{}' is not a comparison (= != < <= > >=)", op));
    }
    // The stored type decides how the value is read; a missing key takes the type the
    // expected value reads as, and compares as that type's default.
    const std::optional<PrefValue> stored = ctx.world().prefs().get(key);
    std::int32_t asInt = 0;
    float asFloat = 0.0f;
    PrefType type = PrefType::String;
    if (stored) {
        // For a stored value the expected text has no say in the type: a stored string is compared
        // as text even with "5".
        type = prefTypeOf(*stored);
    } else if (parseNumber(text, asInt)) {
        // Tried before float, as "5" would parse as both. For a missing key, "5" is thus an int,
        // "5.5" a float and "abc" a string.
        type = PrefType::Int;
    } else if (parseNumber(text, asFloat) && std::isfinite(asFloat)) {
        type = PrefType::Float;
    }
    const std::string what = fmt::format("pref {} {}", key, op);
    switch (type) {
        case PrefType::Int: {
            // Needed for a stored int, whose branch above did not parse the text. "2.5" fails
            // here, as parsing stops at the point.
            if (!parseNumber(text, asInt))
                ctx.fail(fmt::format("{} holds an int; '{}' is not one", key, text));
            // A missing key counts as 0, so "expect pref coins = 0" holds before anything is
            // stored.
            const std::int32_t actual = stored ? std::get<std::int32_t>(*stored) : 0;
            if (!compare(actual, op, asInt))
                ctx.expectFailed(what, text, fmt::format("{}", actual));
            break;
        }
        case PrefType::Float: {
            if (!parseNumber(text, asFloat))
                ctx.fail(fmt::format("{} holds a float; '{}' is not one", key, text));
            const float actual = stored ? std::get<float>(*stored) : 0.0f;
            if (!compare(actual, op, asFloat))
                ctx.expectFailed(what, text, fmt::format("{}", actual));
            break;
        }
        case PrefType::String: {
            const std::string actual = stored ? std::get<std::string>(*stored) : std::string();
            // Strings are ordered character by character, so "10" is less than "9".
            if (!compare(actual, op, text)) {
                ctx.expectFailed(what, fmt::format("\"{}\"", text), fmt::format("\"{}\"", actual));
            }
            break;
        }
    }
    return ActionStatus::Done;
}

// Checks the active scene once per call and returns Waiting until it is the wanted one. The time
// limit counts from when the line first ran, not from this call.
ActionStatus waitScene(ScriptActionContext& ctx) {
    const std::string& wanted = ctx.args()[0];
    double timeout = 30.0;
    if (ctx.args().size() > 1 && (!parseNumber(ctx.args()[1], timeout) || timeout < 0.0)) {
        ctx.fail(fmt::format("'{}' is not a timeout in seconds", ctx.args()[1]));
    }
    World& world = ctx.world();
    int index = -1;
    // A whole number is taken as a scene index, so a scene whose name is just digits cannot be
    // waited for by name.
    const bool isIndex = parseNumber(wanted, index);
    // A pending load means the active scene is about to be replaced, so even a match does not
    // count yet.
    const bool isThere = isIndex ? world.activeSceneIndex() == index && !world.isSceneLoadPending()
                                 : world.activeSceneName() == wanted && !world.isSceneLoadPending();
    if (isThere) return ActionStatus::Done;
    if (ctx.waited() >= timeout) {
        ctx.fail(fmt::format("scene {} was not active after {} s (the active scene is {} '{}')",
                             wanted, timeout, world.activeSceneIndex(), world.activeSceneName()));
    }
    return ActionStatus::Waiting;
}

}  // namespace

// The two numbers are the least and most arguments allowed. ScriptRunner::validate checks them,
// which is why the handlers index args() without looking at its size. For an expectation, its kind
// is not counted.
void addCoreActions(ScriptRunner& runner) {
    runner.addAction("clock", 1, 1, [](ScriptActionContext& ctx) {
        const auto move = parseClockMove(ctx.args()[0]);
        if (!move)
            ctx.fail(fmt::format("'{}' is not a clock move such as +25h or -2d", ctx.args()[0]));
        ctx.world().clock().advance(*move);
        return ActionStatus::Done;
    });
    runner.addAction("focus", 1, 1, [](ScriptActionContext& ctx) {
        const std::string& state = ctx.args()[0];
        if (state != "lost" && state != "gained") ctx.fail("write 'focus lost' or 'focus gained'");
        ctx.world().notifyFocus(state == "gained");
        return ActionStatus::Done;
    });
    runner.addExpectation("pref", 3, 3, expectPref);
    runner.addAction("wait-scene", 1, 2, waitScene);
    runner.addAction("dump", 1, 1, [](ScriptActionContext& ctx) {
        std::ofstream out(ctx.args()[0], std::ios::binary | std::ios::trunc);
        out << dumpTreeJson(ctx.world()) << '\n';
        // One check after writing also covers a file that could not be opened, because writes to
        // such a stream fail too.
        if (!out) ctx.fail(fmt::format("cannot write {}", ctx.args()[0]));
        return ActionStatus::Done;
    });
    runner.addAction("quit", 0, 0, [](ScriptActionContext& ctx) {
        ctx.world().quit();
        return ActionStatus::Done;
    });
}

}  // namespace velmoro::engine
