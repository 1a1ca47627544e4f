// Scripted runs: a text file of timed actions that drive the game as a player would.
//
// One action a line, '#' starts a comment. A line is
//     @T action args...    T seconds of unscaled time since the start
//     +T action args...    T seconds after the previous line finished
//     action args...       the same as +0
// Arguments are separated by spaces; "double quotes" keep spaces in one argument.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmoro::engine {

struct ScriptLine {
    enum class Timing { Absolute, Relative };
    int number = 0;  // 1-based line in the file
    Timing timing = Timing::Relative;
    double seconds = 0.0;
    std::string action;
    std::vector<std::string> args;
};

// A script that cannot be read: the message names the file and line.
class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

std::vector<ScriptLine> parseScript(std::string_view text, std::string_view label);
std::vector<ScriptLine> readScriptFile(const std::string& path);

}  // namespace velmoro::engine
