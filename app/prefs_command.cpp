// The prefs command: parsing its words and values, printing the store as JSON or plain text.
#include "app/prefs_command.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/portability.h"

namespace velmoro {
namespace {

// Floats kept as float, so that the JSON shows the shortest text that reads back to the same
// float ("0.1", not the "0.10000000149011612" of its widening to double).
using PrefsJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t,
                                       std::uint64_t, float>;

constexpr std::string_view kUsage =
    "usage: velmoro prefs [--data-dir DIR] list | get KEY | set KEY int|float|string VALUE | "
    "delete KEY";

int usage(std::ostream& err) {
    err << kUsage << '\n';
    return 2;
}

int invalid(std::ostream& err, const std::string& message) {
    err << "velmoro prefs: " << message << '\n';
    return 2;
}

template <class Number>
std::optional<Number> parseNumber(std::string_view text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto result = engine::fromChars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

PrefsJson toJson(const engine::PrefValue& value) {
    // nlohmann writes a non-finite float as null; the type beside it still says float.
    return std::visit([](const auto& v) { return PrefsJson(v); }, value);
}

std::string toText(const engine::PrefValue& value) {
    return std::visit([](const auto& v) { return fmt::format("{}", v); }, value);
}

int list(const engine::PreferenceStore& store, std::ostream& out) {
    PrefsJson object = PrefsJson::object();
    for (const auto& [key, value] : store.all()) {
        object[key] = {{"type", engine::prefTypeName(engine::prefTypeOf(value))},
                       {"value", toJson(value)}};
    }
    // The game may store any bytes in a string; JSON must be UTF-8, so bad bytes are replaced.
    out << object.dump(-1, ' ', false, PrefsJson::error_handler_t::replace) << '\n';
    return 0;
}

int set(engine::PreferenceStore& store, const std::string& key, std::string_view type,
        const std::string& text, std::ostream& err) {
    if (type == engine::prefTypeName(engine::PrefType::Int)) {
        const auto value = parseNumber<std::int32_t>(text);
        if (!value) return invalid(err, fmt::format("'{}' is not a whole 32-bit number", text));
        store.setInt(key, *value);
    } else if (type == engine::prefTypeName(engine::PrefType::Float)) {
        const auto value = parseNumber<float>(text);
        if (!value || !std::isfinite(*value)) {
            return invalid(err, fmt::format("'{}' is not a finite number", text));
        }
        store.setFloat(key, *value);
    } else if (type == engine::prefTypeName(engine::PrefType::String)) {
        store.setString(key, text);
    } else {
        return invalid(err, fmt::format("unknown type '{}' (expected int, float or string)", type));
    }
    return 0;
}

}  // namespace

int runPrefsCommand(engine::PreferenceStore& store, const std::vector<std::string>& args,
                    std::ostream& out, std::ostream& err) {
    const std::string_view verb = args.empty() ? std::string_view() : std::string_view(args[0]);
    if (verb == "list" && args.size() == 1) return list(store, out);
    if (verb == "get" && args.size() == 2) {
        const auto value = store.get(args[1]);
        if (!value) return 1;
        out << toText(*value) << '\n';
        return 0;
    }
    if (verb == "set" && args.size() == 4) return set(store, args[1], args[2], args[3], err);
    if (verb == "delete" && args.size() == 2) {
        if (!store.hasKey(args[1])) return 1;
        store.deleteKey(args[1]);
        return 0;
    }
    return usage(err);
}

}  // namespace velmoro
