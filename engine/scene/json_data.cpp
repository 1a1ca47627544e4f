// DataValue <-> JSON through nlohmann-json (kept to this file: it is slow to compile).
#include "engine/scene/json_data.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/errors.h"
#include "engine/core/whole_file.h"

namespace velmoro::engine {
namespace {

using Json = nlohmann::ordered_json;

// Deeper data is refused before it is read: the reader and the scene builder walk it
// recursively, and no scene needs more than a few dozen levels.
constexpr int kMaxNesting = 256;

struct Position {
    std::size_t line = 1;
    std::size_t column = 1;
};

// Line and column (from 1) of a byte offset, for a person to find.
Position positionOf(std::string_view text, std::size_t offset) {
    Position at;
    const std::size_t end = std::min(offset, text.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++at.line;
            at.column = 1;
        } else {
            ++at.column;
        }
    }
    return at;
}

// The offset of the first '[' or '{' nested deeper than kMaxNesting, skipping texts and
// comments; the text's end when there is none.
std::size_t tooDeepOffset(std::string_view text) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\') ++i;
            }
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const auto close = text.find("*/", i + 2);
            i = close == std::string_view::npos ? text.size() : close + 1;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

struct Failure {
    std::size_t offset = 0;
    std::string what;
};

// nlohmann's reader, building our DataValue tree straight from its events (no tree of its
// own), with a limit on nesting and every error it finds (syntax, a number too large) kept with
// its place instead of thrown without one. A key given twice keeps its first place and its last
// value. Shallow, only the outermost list's or object's own plain values are kept: what is
// nested in them is read and checked, but comes back empty.
class DataValueReader {
  public:
    explicit DataValueReader(bool isShallow) : isShallow_(isShallow) {}

    bool null() { return add(DataValue()); }
    bool boolean(bool b) { return add(DataValue(b)); }
    bool number_integer(std::int64_t i) { return add(DataValue(i)); }
    bool number_unsigned(std::uint64_t u) {
        // Too large for a signed whole number: keep it as a plain number.
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return add(DataValue(static_cast<double>(u)));
        return add(DataValue(static_cast<std::int64_t>(u)));
    }
    bool number_float(double d, const std::string& /*text*/) { return add(DataValue(d)); }
    bool string(std::string& s) { return add(DataValue(std::move(s))); }
    bool binary(std::vector<std::uint8_t>& /*bytes*/) { return add(DataValue()); }
    bool key(std::string& k) {
        key_ = std::move(k);
        return true;
    }
    bool start_object(std::size_t /*size*/) { return open(DataValue::Map{}); }
    bool end_object() { return close(); }
    bool start_array(std::size_t /*size*/) { return open(DataValue::List{}); }
    bool end_array() { return close(); }
    template <class Exception>
    bool parse_error(std::size_t offset, const std::string& /*token*/, const Exception& e) {
        std::string what = e.what();
        // nlohmann's message starts with its own code and position; keep only its explanation.
        if (const auto at = what.find("; "); at != std::string::npos) {
            what = what.substr(at + 2);
        } else if (const auto code = what.find("] "); code != std::string::npos) {
            what = what.substr(code + 2);
        }
        failure_ = Failure{offset, std::move(what)};
        return false;
    }

    bool isTooDeep() const { return isTooDeep_; }
    const std::optional<Failure>& failure() const { return failure_; }
    DataValue& root() { return root_; }

  private:
    // Whether what is read now is kept.
    bool isKept() const { return !isShallow_ || depth_ <= 1; }
    // Puts a value where the reader is; the place it went, or null when it is not kept.
    DataValue* place(DataValue&& value) {
        if (depth_ == 0) {
            root_ = std::move(value);
            return &root_;
        }
        if (!isKept()) return nullptr;
        DataValue& container = *open_.back();
        if (container.isList()) return &container.asList().emplace_back(std::move(value));
        DataValue::Map& map = container.asMap();
        for (auto& [k, v] : map) {
            if (k == key_) {
                v = std::move(value);
                return &v;
            }
        }
        return &map.emplace_back(std::move(key_), std::move(value)).second;
    }
    bool add(DataValue&& value) {
        place(std::move(value));
        return true;
    }
    bool open(DataValue&& container) {
        if (depth_ >= kMaxNesting) {
            isTooDeep_ = true;
            return false;
        }
        DataValue* placed = place(std::move(container));
        ++depth_;
        if (isKept()) open_.push_back(placed);
        return true;
    }
    bool close() {
        if (isKept()) open_.pop_back();
        --depth_;
        return true;
    }

    bool isShallow_;
    DataValue root_;
    std::vector<DataValue*> open_;  // the lists and objects being read, innermost last
    std::string key_;
    int depth_ = 0;
    bool isTooDeep_ = false;
    std::optional<Failure> failure_;
};

Json toJsonValue(const DataValue& v) {
    if (v.isNull()) return nullptr;
    if (v.isBool()) return v.asBool();
    // A whole number is kept as a double, which can round past what 64 bits hold (INT64_MAX
    // reads as 2^63): such a one is written as the double it is.
    constexpr double kInt64End = 9223372036854775808.0;
    if (v.isInteger() && v.asNumber() >= -kInt64End && v.asNumber() < kInt64End) {
        return static_cast<std::int64_t>(v.asNumber());
    }
    if (v.isNumber()) return v.asNumber();
    if (v.isString()) return v.asString();
    if (v.isList()) {
        Json list = Json::array();
        for (const DataValue& item : v.asList()) list.push_back(toJsonValue(item));
        return list;
    }
    Json map = Json::object();
    for (const auto& [key, item] : v.asMap()) map[key] = toJsonValue(item);
    return map;
}

DataValue readJson(std::string_view text, std::string_view label, bool isShallow) {
    DataValueReader reader(isShallow);
    const bool isParsed = Json::sax_parse(text.begin(), text.end(), &reader,
                                          Json::input_format_t::json, true, true);
    if (reader.isTooDeep()) {
        const Position at = positionOf(text, tooDeepOffset(text));
        throw SceneDataError(fmt::format("{}:{}:{}: not valid JSON: lists and objects nested more "
                                         "than {} deep",
                                         label, at.line, at.column, kMaxNesting));
    }
    if (!isParsed || reader.failure()) {
        const Failure failure = reader.failure().value_or(Failure{text.size(), "unexpected end"});
        // The reader's offset is just past the token it stopped at.
        const Position at = positionOf(text, failure.offset == 0 ? 0 : failure.offset - 1);
        throw SceneDataError(
            fmt::format("{}:{}:{}: not valid JSON: {}", label, at.line, at.column, failure.what));
    }
    return std::move(reader.root());
}

std::string readFileText(const std::filesystem::path& file, std::string_view label) {
    std::optional<std::string> text = readWholeFile(file);
    if (!text) throw SceneDataError(fmt::format("{}: cannot be read", label));
    return std::move(*text);
}

}  // namespace

DataValue parseJson(std::string_view text, std::string_view label) {
    return readJson(text, label, false);
}

DataValue parseJsonShallow(std::string_view text, std::string_view label) {
    return readJson(text, label, true);
}

DataValue readJsonFile(const std::filesystem::path& file, std::string_view label) {
    return parseJson(readFileText(file, label), label);
}

DataValue readJsonFileShallow(const std::filesystem::path& file, std::string_view label) {
    return parseJsonShallow(readFileText(file, label), label);
}

std::string toJson(const DataValue& value, int indent) {
    return toJsonValue(value).dump(indent);
}

}  // namespace velmoro::engine
