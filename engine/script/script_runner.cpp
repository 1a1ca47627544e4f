// Playing scripts.
#include "engine/script/script_runner.h"

#include <fmt/format.h>

#include "engine/core/world.h"

namespace velmoro::engine {

// Checks and plays a script's lines in order against the world's unscaled clock. Actions and
// expectations are registered first, then validate looks up each line and checks its arguments,
// and input runs the lines that are due. A handler gets a ScriptActionContext and stops the run by
// throwing ScriptStop, which input turns into an exit code, a message and a request to quit. A
// line that has to wait is run again on the next call.
double ScriptActionContext::waited() const {
    return world_.time().unscaledTime() - startedAt_;
}

void ScriptActionContext::fail(const std::string& why) const {
    throw ScriptStop(kExitActionFailed,
                     fmt::format("line {}: {}: {}", line_.number, line_.action, why));
}

void ScriptActionContext::expectFailed(const std::string& what, const std::string& expected,
                                       const std::string& actual) const {
    throw ScriptStop(kExitExpectFailed, fmt::format("line {}: expected {} {}, found {}",
                                                    line_.number, what, expected, actual));
}

ScriptRunner::ScriptRunner(std::vector<ScriptLine> lines, std::string label)
    : lines_(std::move(lines)), label_(std::move(label)) {}

// Adding a name again replaces the earlier entry.
void ScriptRunner::addAction(std::string name, int minArgs, int maxArgs, ScriptAction action,
                             ScriptArgsCheck check) {
    actions_[std::move(name)] = Entry{minArgs, maxArgs, std::move(action), std::move(check)};
}

void ScriptRunner::addExpectation(std::string kind, int minArgs, int maxArgs, ScriptAction check) {
    expectations_[std::move(kind)] = Entry{minArgs, maxArgs, std::move(check), {}};
}

// Returns null for an unknown name, and for "expect" with no kind after it. Expectations are
// looked up apart from actions, so one name can be used in both.
const ScriptRunner::Entry* ScriptRunner::entryFor(const ScriptLine& line) const {
    if (line.action == "expect") {
        if (line.args.empty()) return nullptr;
        auto it = expectations_.find(line.args.front());
        return it == expectations_.end() ? nullptr : &it->second;
    }
    auto it = actions_.find(line.action);
    return it == actions_.end() ? nullptr : &it->second;
}

// Must pass before input is called, since input uses the result of entryFor without a null check.
// It throws a ScriptError at the first bad line, before any action has run.
void ScriptRunner::validate() const {
    for (const ScriptLine& line : lines_) {
        const Entry* entry = entryFor(line);
        if (entry == nullptr) {
            const std::string what = line.action == "expect"
                                         ? fmt::format("unknown expectation 'expect {}'",
                                                       line.args.empty() ? "" : line.args.front())
                                         : fmt::format("unknown action '{}'", line.action);
            throw ScriptError(fmt::format("{}:{}: {}", label_, line.number, what));
        }
        const bool isExpect = line.action == "expect";
        // The kind after "expect" is not counted: "expect pref coins = 5" has four arguments, of
        // which three count.
        const int count = static_cast<int>(line.args.size()) - (isExpect ? 1 : 0);
        const Entry& e = *entry;
        if (count < e.minArgs || count > e.maxArgs) {
            const std::string wanted = e.minArgs == e.maxArgs
                                           ? fmt::format("{}", e.minArgs)
                                           : fmt::format("{} to {}", e.minArgs, e.maxArgs);
            throw ScriptError(fmt::format(
                "{}:{}: {}{} takes {} argument(s), found {}", label_, line.number, line.action,
                isExpect ? " " + line.args.front() : std::string(), wanted, count));
        }
        if (e.check) {
            if (const auto problem = e.check(line.args)) {
                throw ScriptError(
                    fmt::format("{}:{}: {}: {}", label_, line.number, line.action, *problem));
            }
        }
    }
}

// Runs the due lines one after another, so several can finish in a single call. It returns when
// the next line is not due, a line waits, a line fails, or quitting is requested.
void ScriptRunner::input(World& world) {
    // Adding 0.1 ten times gives slightly less than 1.0; without the slack, a line at @1 would run
    // a frame late.
    constexpr double kSlack = 1e-9;  // frame times summed in floating point
    while (!isFinished()) {
        const ScriptLine& line = lines_[next_];
        const double due = line.timing == ScriptLine::Timing::Absolute
                               ? line.seconds
                               : previousDone_ + line.seconds;
        const double now = world.time().unscaledTime();
        if (now + kSlack < due) return;
        // Set only on the first try, so waited() keeps growing while a line returns Waiting and is
        // called again.
        if (!currentStarted_) currentStarted_ = now;
        const bool isExpect = line.action == "expect";
        std::vector<std::string> args(line.args.begin() + (isExpect ? 1 : 0), line.args.end());
        ScriptActionContext ctx(world, line, std::move(args), *currentStarted_);
        ActionStatus status = ActionStatus::Done;
        try {
            status = entryFor(line)->run(ctx);
        } catch (const ScriptStop& stop) {
            // The line is not counted as done: next_ stays where it is, and the error is kept for
            // the caller to read.
            exitCode_ = stop.exitCode();
            message_ = fmt::format("{}: {}", label_, stop.what());
            world.quit();
            return;
        }
        if (status == ActionStatus::Waiting) return;
        // Relative times count from here. If a wait ends at 7.5 s, a following "+2" line is due at
        // 9.5 s.
        previousDone_ = now;
        currentStarted_.reset();
        ++next_;
        // Stops after an action that asked to quit, so later lines already due are not run.
        if (world.isQuitRequested()) return;
    }
}

}  // namespace velmoro::engine
