// ScriptRunner: plays a script's actions at their times, in the world's input phase, so that
// scripted input goes through the same pipeline as a person's.
//
// Exit codes of a scripted run: 0 done, 2 a script that cannot be read, 3 an action that could
// not run, 4 an expectation that failed.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/subsystem.h"
#include "engine/script/script.h"

namespace velmoro::engine {

class World;

inline constexpr int kExitDone = 0;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitActionFailed = 3;
inline constexpr int kExitExpectFailed = 4;

// Thrown by an action to end the run with a message and an exit code.
class ScriptStop : public std::runtime_error {
  public:
    ScriptStop(int exitCode, const std::string& message)
        : std::runtime_error(message), exitCode_(exitCode) {}
    int exitCode() const { return exitCode_; }

  private:
    int exitCode_;
};

class ScriptActionContext {
  public:
    ScriptActionContext(World& world, const ScriptLine& line, std::vector<std::string> args,
                        double startedAt)
        : world_(world), line_(line), args_(std::move(args)), startedAt_(startedAt) {}

    World& world() const { return world_; }
    const ScriptLine& line() const { return line_; }
    // The line's arguments; for an expectation, those after its kind.
    const std::vector<std::string>& args() const { return args_; }
    // Unscaled seconds since this action first ran (for waits with a timeout).
    double waited() const;

    // End the run: the action could not run (exit 3) or an expectation failed (exit 4).
    [[noreturn]] void fail(const std::string& why) const;
    [[noreturn]] void expectFailed(const std::string& what, const std::string& expected,
                                   const std::string& actual) const;

  private:
    World& world_;
    const ScriptLine& line_;
    std::vector<std::string> args_;
    double startedAt_;
};

enum class ActionStatus { Done, Waiting };
using ScriptAction = std::function<ActionStatus(ScriptActionContext&)>;
// Checks a line's arguments before the run starts: what is wrong with them, or nothing.
using ScriptArgsCheck = std::function<std::optional<std::string>(const std::vector<std::string>&)>;

class ScriptRunner final : public Subsystem {
  public:
    ScriptRunner(std::vector<ScriptLine> lines, std::string label);

    // Publishes an action taking minArgs..maxArgs arguments, which check (when given) looks at
    // before the run.
    void addAction(std::string name, int minArgs, int maxArgs, ScriptAction action,
                   ScriptArgsCheck check = {});
    // Publishes "expect KIND args..." taking minArgs..maxArgs arguments after the kind.
    void addExpectation(std::string kind, int minArgs, int maxArgs, ScriptAction check);
    // Checks every line names a known action with the right number of arguments, and arguments
    // its action accepts; throws ScriptError naming the line.
    void validate() const;

    void input(World& world) override;

    bool isFinished() const { return next_ >= lines_.size() || exitCode_.has_value(); }
    // Set once the run must end: the code and, for a failure, the message.
    const std::optional<int>& exitCode() const { return exitCode_; }
    const std::string& message() const { return message_; }

  private:
    struct Entry {
        int minArgs;
        int maxArgs;
        ScriptAction run;
        ScriptArgsCheck check;
    };

    std::vector<ScriptLine> lines_;
    std::string label_;
    const Entry* entryFor(const ScriptLine& line) const;

    std::map<std::string, Entry, std::less<>> actions_;
    std::map<std::string, Entry, std::less<>> expectations_;
    std::size_t next_ = 0;
    double previousDone_ = 0.0;
    std::optional<double> currentStarted_;
    std::optional<int> exitCode_;
    std::string message_;
};

// The actions every run has: clock, focus, expect pref, wait-scene, dump, quit.
void addCoreActions(ScriptRunner& runner);

}  // namespace velmoro::engine
