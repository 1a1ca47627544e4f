// Reading scripts.
#include "engine/script/script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/portability.h"

namespace velmoro::engine {
namespace {

// Reads script text into ScriptLine records, one per line that holds an action. readScriptFile
// loads the file and calls parseScript, which cuts off comments, has splitWords separate the
// arguments, and takes a leading time from the first word. The first bad line throws a ScriptError
// with the label and line number, so no partial script is returned. Action names are not checked
// here.
std::vector<std::string> splitWords(std::string_view line, std::string_view label, int number) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            // The next quote ends the argument, as there is no escape for a quote inside one. A
            // pair with nothing between gives an empty argument, which is kept.
            const auto close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                throw ScriptError(
                    fmt::format("{}:{}: a quoted argument is not closed", label, number));
            }
            word = std::string(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace

std::vector<ScriptLine> parseScript(std::string_view text, std::string_view label) {
    std::vector<ScriptLine> lines;
    int number = 0;
    std::size_t start = 0;
    // The "<=" lets in the empty piece after a final newline; start is set past size() to end the
    // loop. Blank lines are counted but not stored, so numbers match the file.
    while (start <= text.size()) {
        const auto end = text.find('\n', start);
        std::string_view raw = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        ++number;
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        // Files are read in binary mode, so lines ending in CR LF still carry the CR here.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        // A '#' outside quotes starts a comment.
        bool isQuoted = false;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '"') isQuoted = !isQuoted;
            if (raw[i] == '#' && !isQuoted) {
                raw = raw.substr(0, i);
                break;
            }
        }
        auto words = splitWords(raw, label, number);
        if (words.empty()) continue;
        ScriptLine line;
        line.number = number;
        const std::string& first = words.front();
        if (first.front() == '@' || first.front() == '+') {
            line.timing =
                first.front() == '@' ? ScriptLine::Timing::Absolute : ScriptLine::Timing::Relative;
            const char* begin = first.data() + 1;
            const char* stop = first.data() + first.size();
            const auto result = fromChars(begin, stop, line.seconds);
            // Refuses a bare "@", trailing text as in "@5s", "inf" or "nan", and negative times.
            if (begin == stop || result.ec != std::errc() || result.ptr != stop ||
                !std::isfinite(line.seconds) || line.seconds < 0.0) {
                throw ScriptError(
                    fmt::format("{}:{}: '{}' is not a time (write @SECONDS or +SECONDS)", label,
                                number, first));
            }
            // Erasing moves the other words down, so `first` no longer names the time after this.
            // For "+2 focus lost", the action is now at the front.
            words.erase(words.begin());
            if (words.empty()) {
                throw ScriptError(fmt::format("{}:{}: a time with no action", label, number));
            }
        }
        line.action = words.front();
        line.args.assign(words.begin() + 1, words.end());
        lines.push_back(std::move(line));
    }
    return lines;
}

// The path becomes the label, so parse errors name the file. An empty file gives no lines and is
// not an error.
std::vector<ScriptLine> readScriptFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScriptError(fmt::format("{}: the script cannot be read", path));
    std::ostringstream text;
    text << in.rdbuf();
    return parseScript(text.str(), path);
}

}  // namespace velmoro::engine
