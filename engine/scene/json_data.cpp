// DataValue <-> JSON: read with RapidJSON's event reader (many times faster than nlohmann-json's,
// and the game reads a few hundred kB of scene data at every start), written with nlohmann-json
// (kept to this file: it is slow to compile).
#include "engine/scene/json_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include "engine/core/errors.h"
#include "engine/core/portability.h"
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

// A UTF-8 byte order mark, which some editors put at the start of a file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// RapidJSON's reader, building our DataValue tree straight from its events (no tree of its
// own), with a limit on nesting. Numbers arrive as their text and are read as whole numbers
// when they are written as such and fit in 64 bits, as doubles otherwise; a number too large
// for a double is an error kept with its place. A key given twice keeps its first place and its
// last value. Shallow, only the outermost list's or object's own plain values are kept: what is
// nested in them is read and checked, but comes back empty; and once the outermost object has
// every key of `enough`, the reader stops at its next key.
//
// The values of the lists and objects being read wait on one stack, and each list or object is
// made at its end, at its full size: one allocation each, where growing it as its values came
// took several.
class DataValueReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DataValueReader> {
  public:
    DataValueReader(bool isShallow, std::span<const std::string_view> enough)
        : isShallow_(isShallow), enough_(enough) {}

    bool Null() { return add(DataValue()); }
    bool Bool(bool b) { return add(DataValue(b)); }
    // The number as written, in the text being read.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool /*copy*/) {
        const char* end = text + length;
        const bool isWhole =
            std::none_of(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; });
        if (isWhole) {
            if (text[0] == '-') {
                std::int64_t i = 0;
                if (std::from_chars(text, end, i).ec == std::errc()) return add(DataValue(i));
            } else {
                std::uint64_t u = 0;
                if (std::from_chars(text, end, u).ec == std::errc()) {
                    // Too large for a signed whole number: keep it as a plain number.
                    if (u > static_cast<std::uint64_t>(INT64_MAX)) {
                        return add(DataValue(static_cast<double>(u)));
                    }
                    return add(DataValue(static_cast<std::int64_t>(u)));
                }
            }
        }
        // Too long for 64 bits, or a fraction: a double, correctly rounded (as strtod rounds).
        double d = 0.0;
        if (fromChars(text, end, d).ec == std::errc()) return add(DataValue(d));
        // Out of a double's range: strtod tells a value too small (kept as the nearest) from one
        // too large (an error). The scene files are read in the "C" locale the program never
        // leaves. strtod needs the end marked.
        const std::string number(text, length);
        d = std::strtod(number.c_str(), nullptr);
        if (!std::isfinite(d)) {
            failure_ = "number overflow parsing '" + number + "'";
            return false;
        }
        return add(DataValue(d));
    }
    bool String(const char* text, rapidjson::SizeType length, bool /*copy*/) {
        if (hasLoneSurrogate(text, length)) return false;
        return add(DataValue(std::string(text, length)));
    }
    bool Key(const char* text, rapidjson::SizeType length, bool /*copy*/) {
        if (depth_ == 1 && !enough_.empty() && hasEnough()) {
            isStopped_ = true;
            return false;
        }
        if (hasLoneSurrogate(text, length)) return false;
        if (isKept()) keys_.emplace_back(text, length);
        return true;
    }
    bool StartObject() { return open(); }
    bool EndObject(rapidjson::SizeType /*members*/) { return close(true); }
    bool StartArray() { return open(); }
    bool EndArray(rapidjson::SizeType /*elements*/) { return close(false); }

    bool isTooDeep() const { return isTooDeep_; }
    bool isStopped() const { return isStopped_; }
    // Why the reader stopped the parse, which ended just past the value it could not keep.
    const std::optional<std::string>& failure() const { return failure_; }
    // What was read: the whole value, or, once stopped, the outermost object as far as it went.
    DataValue root() {
        if (isStopped_) return make(true, opened_.front());
        return values_.empty() ? DataValue() : std::move(values_.front());
    }

  private:
    // Where a list's or object's own values and keys start on the stacks.
    struct Opened {
        std::size_t values = 0;
        std::size_t keys = 0;
    };

    // Whether what is read now is kept.
    bool isKept() const { return !isShallow_ || depth_ <= 1; }
    bool add(DataValue&& value) {
        if (isKept()) values_.push_back(std::move(value));
        return true;
    }
    bool open() {
        if (depth_ >= kMaxNesting) {
            isTooDeep_ = true;
            return false;
        }
        ++depth_;
        opened_.push_back({values_.size(), keys_.size()});
        return true;
    }
    // Makes the list or object that just ended from its values (none, when they were not kept).
    bool close(bool isMap) {
        const Opened at = opened_.back();
        opened_.pop_back();
        --depth_;
        return add(make(isMap, at));
    }
    DataValue make(bool isMap, const Opened& at) {
        const auto first = values_.begin() + static_cast<std::ptrdiff_t>(at.values);
        if (!isMap) {
            DataValue::List list(std::make_move_iterator(first),
                                 std::make_move_iterator(values_.end()));
            values_.erase(first, values_.end());
            return DataValue(std::move(list));
        }
        DataValue::Map map;
        map.reserve(values_.size() - at.values);
        for (std::size_t i = at.values, k = at.keys; i < values_.size(); ++i, ++k) {
            std::string& key = keys_[k];
            const auto same = std::find_if(map.begin(), map.end(),
                                           [&key](const auto& entry) { return entry.first == key; });
            if (same != map.end()) {
                same->second = std::move(values_[i]);
            } else {
                map.emplace_back(std::move(key), std::move(values_[i]));
            }
        }
        values_.erase(first, values_.end());
        keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(at.keys), keys_.end());
        return DataValue(std::move(map));
    }
    // The reader writes an escaped half of a surrogate pair that has no other half (U+DD58
    // alone) as the three bytes of its code point, which are not UTF-8 (ED A0 to ED BF) and could
    // not be written back: such a text is refused here.
    bool hasLoneSurrogate(const char* text, std::size_t length) {
        for (std::size_t i = 0; i + 1 < length; ++i) {
            if (static_cast<unsigned char>(text[i]) == 0xED &&
                static_cast<unsigned char>(text[i + 1]) >= 0xA0) {
                failure_ = "a \\u escape of half a surrogate pair, with no other half";
                return true;
            }
        }
        return false;
    }
    // Whether the outermost object (being read) has every key of enough_.
    bool hasEnough() const {
        const auto first = keys_.begin() + static_cast<std::ptrdiff_t>(opened_.front().keys);
        return std::all_of(enough_.begin(), enough_.end(), [&](std::string_view k) {
            return std::find(first, keys_.end(), k) != keys_.end();
        });
    }

    bool isShallow_;
    std::span<const std::string_view> enough_;
    std::vector<DataValue> values_;  // the values of the lists and objects being read, in order
    std::vector<std::string> keys_;  // the keys of the objects being read, in order
    std::vector<Opened> opened_;     // the lists and objects being read, innermost last
    int depth_ = 0;
    bool isTooDeep_ = false;
    bool isStopped_ = false;
    std::optional<std::string> failure_;
};

// What went wrong, in words, for one of the reader's own errors at `offset`.
std::string explain(rapidjson::ParseErrorCode code, std::string_view text, std::size_t offset) {
    switch (code) {
        case rapidjson::kParseErrorDocumentEmpty:
            return "unexpected end of input; expected a value";
        case rapidjson::kParseErrorDocumentRootNotSingular:
            return "unexpected text after the value; expected end of input";
        case rapidjson::kParseErrorObjectMissName:
            return "expected a key (a string in quotes)";
        case rapidjson::kParseErrorObjectMissColon:
            return "expected ':' after a key";
        case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket:
            return "expected ',' or '}' after a member of an object";
        case rapidjson::kParseErrorArrayMissCommaOrSquareBracket:
            return "expected ',' or ']' after an item of a list";
        case rapidjson::kParseErrorNumberTooBig: {
            const auto end = text.find_first_not_of("0123456789+-.eE", offset);
            return fmt::format("number overflow parsing '{}'", text.substr(offset, end - offset));
        }
        default:
            return std::string(rapidjson::GetParseError_En(code));
    }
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

DataValue readJson(std::string_view text, std::string_view label, bool isShallow,
                   std::span<const std::string_view> enough = {}) {
    const std::size_t skipped = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    // Read in place, from a copy: the reader writes each text's unescaped bytes over its
    // escaped ones, and messages count lines in the text as it was. A copy read in place needs
    // no stack of the reader's own. The text ends at the first '\0'; the reader's check of a
    // UTF-8 sequence reads its continuation bytes before it looks at them, so a sequence cut
    // short at the end reads into the padding, never past the buffer.
    constexpr std::size_t kPadding = 4;
    std::string buffer(text.substr(skipped));
    buffer.append(kPadding, '\0');
    rapidjson::InsituStringStream stream(buffer.data());
    DataValueReader reader(isShallow, enough);
    rapidjson::Reader parser;
    constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseCommentsFlag |
                                rapidjson::kParseValidateEncodingFlag |
                                rapidjson::kParseNumbersAsStringsFlag;
    const rapidjson::ParseResult result = parser.Parse<kFlags>(stream, reader);
    if (reader.isStopped()) return reader.root();
    if (reader.isTooDeep()) {
        const Position at = positionOf(text, tooDeepOffset(text));
        throw SceneDataError(fmt::format("{}:{}:{}: not valid JSON: lists and objects nested more "
                                         "than {} deep",
                                         label, at.line, at.column, kMaxNesting));
    }
    std::optional<Failure> failure;
    if (reader.failure()) {
        failure = Failure{skipped + result.Offset() - 1, *reader.failure()};
    } else if (result.IsError()) {
        failure = Failure{skipped + result.Offset(),
                          explain(result.Code(), text, skipped + result.Offset())};
    } else if (skipped + stream.Tell() != text.size()) {
        failure = Failure{skipped + stream.Tell(), "unexpected '\\0' character"};
    }
    if (failure) {
        const Position at = positionOf(text, failure->offset);
        throw SceneDataError(
            fmt::format("{}:{}:{}: not valid JSON: {}", label, at.line, at.column, failure->what));
    }
    return reader.root();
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

DataValue parseJsonShallow(std::string_view text, std::string_view label,
                           std::span<const std::string_view> enough) {
    return readJson(text, label, true, enough);
}

DataValue readJsonFile(const std::filesystem::path& file, std::string_view label) {
    return parseJson(readFileText(file, label), label);
}

DataValue readJsonFileShallow(const std::filesystem::path& file, std::string_view label,
                              std::span<const std::string_view> enough) {
    return parseJsonShallow(readFileText(file, label), label, enough);
}

std::string toJson(const DataValue& value, int indent) {
    return toJsonValue(value).dump(indent);
}

}  // namespace velmoro::engine
