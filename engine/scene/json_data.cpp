// DataValue <-> JSON through nlohmann-json (kept to this file: it is slow to compile).
#include "engine/scene/json_data.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/errors.h"

namespace velmoro::engine {
namespace {

using Json = nlohmann::ordered_json;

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
    if (v.isInteger()) return static_cast<std::int64_t>(v.asNumber());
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
    try {
        return fromJson(Json::parse(text.begin(), text.end(), nullptr, true, true));
    } catch (const Json::parse_error& e) {
        // Turn the byte offset into a line and column a person can find.
        std::size_t line = 1;
        std::size_t column = 1;
        const std::size_t end = std::min<std::size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
        for (std::size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string what = e.what();
        // nlohmann's message repeats the position; keep only its explanation.
        if (const auto at = what.find("; "); at != std::string::npos) what = what.substr(at + 2);
        throw SceneDataError(
            fmt::format("{}:{}:{}: not valid JSON: {}", label, line, column, what));
    }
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
