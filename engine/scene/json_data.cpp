// DataValue <-> JSON through nlohmann-json (kept to this file: it is slow to compile).
#include "engine/scene/json_data.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/errors.h"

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

// nlohmann's reader building its own tree, with a limit on nesting and every error it finds
// (syntax, a number too large) kept with its place instead of thrown without one.
class CheckedDomBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;

  public:
    explicit CheckedDomBuilder(Json& root) : Base(root, false) {}

    bool start_object(std::size_t size) { return enter() && Base::start_object(size); }
    bool end_object() {
        --depth_;
        return Base::end_object();
    }
    bool start_array(std::size_t size) { return enter() && Base::start_array(size); }
    bool end_array() {
        --depth_;
        return Base::end_array();
    }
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

  private:
    bool enter() {
        if (++depth_ > kMaxNesting) isTooDeep_ = true;
        return !isTooDeep_;
    }

    int depth_ = 0;
    bool isTooDeep_ = false;
    std::optional<Failure> failure_;
};

DataValue fromJson(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return {};
        case Json::value_t::boolean:
            return j.get<bool>();
        case Json::value_t::number_integer:
            return DataValue(j.get<std::int64_t>());
        case Json::value_t::number_unsigned: {
            const auto u = j.get<std::uint64_t>();
            // Too large for a signed whole number: keep it as a plain number.
            if (u > static_cast<std::uint64_t>(INT64_MAX)) return DataValue(static_cast<double>(u));
            return DataValue(static_cast<std::int64_t>(u));
        }
        case Json::value_t::number_float:
            return j.get<double>();
        case Json::value_t::string:
            return j.get<std::string>();
        case Json::value_t::array: {
            DataValue::List list;
            list.reserve(j.size());
            for (const Json& item : j) list.push_back(fromJson(item));
            return list;
        }
        case Json::value_t::object: {
            DataValue::Map map;
            map.reserve(j.size());
            for (const auto& [key, item] : j.items()) map.emplace_back(key, fromJson(item));
            return map;
        }
        case Json::value_t::binary:
        case Json::value_t::discarded:
            break;
    }
    return {};
}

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

}  // namespace

DataValue parseJson(std::string_view text, std::string_view label) {
    Json root;
    CheckedDomBuilder builder(root);
    const bool isParsed = Json::sax_parse(text.begin(), text.end(), &builder,
                                          Json::input_format_t::json, true, true);
    if (builder.isTooDeep()) {
        const Position at = positionOf(text, tooDeepOffset(text));
        throw SceneDataError(fmt::format("{}:{}:{}: not valid JSON: lists and objects nested more "
                                         "than {} deep",
                                         label, at.line, at.column, kMaxNesting));
    }
    if (!isParsed || builder.failure()) {
        const Failure failure = builder.failure().value_or(Failure{text.size(), "unexpected end"});
        // The reader's offset is just past the token it stopped at.
        const Position at = positionOf(text, failure.offset == 0 ? 0 : failure.offset - 1);
        throw SceneDataError(
            fmt::format("{}:{}:{}: not valid JSON: {}", label, at.line, at.column, failure.what));
    }
    return fromJson(root);
}

DataValue readJsonFile(const std::filesystem::path& file, std::string_view label) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SceneDataError(fmt::format("{}: cannot be read", label));
    std::ostringstream text;
    text << in.rdbuf();
    return parseJson(text.str(), label);
}

std::string toJson(const DataValue& value, int indent) {
    return toJsonValue(value).dump(indent);
}

}  // namespace velmoro::engine
