// Writing analytics events as JSON lines, and reading them back.
#include "platform/json_lines_analytics.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "platform/device_simulator.h"

namespace velmoro::platform {
namespace {

using Json = nlohmann::ordered_json;

// Visits whichever type the value holds; the explicit Json return type lets the null branch and
// the value branch share one lambda. Infinity and NaN both become null, so fromJson gives either
// of them back as NaN.
Json toJson(const AnalyticsValue& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            // JSON has no NaN or infinity.
            if constexpr (std::is_same_v<T, double>) {
                if (!std::isfinite(v)) return nullptr;
            }
            return v;
        },
        value);
}

// Zero padding keeps the digits in fixed places: 5 March 2026 at 9:07:04 gives
// 2026-03-05T09:07:04.
std::string localTime(const engine::Clock& clock) {
    const engine::LocalDateTime t = clock.nowLocal();
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", t.year, t.month, t.day, t.hour,
                       t.minute, t.second);
}

AnalyticsValue fromJson(const Json& value, const std::string& where) {
    if (value.is_boolean()) return value.get<bool>();
    // Integers are tested before is_number, which is true for them as well. 7 comes back as an
    // int, while 3000000000 is beyond the int range and comes back as a double.
    if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        if (i >= INT32_MIN && i <= INT32_MAX) return static_cast<int>(i);
        return static_cast<double>(i);
    }
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return value.get<std::string>();
    // What a value that was not a finite number was written as.
    if (value.is_null()) return std::numeric_limits<double>::quiet_NaN();
    throw AnalyticsFileError(where + ": a value must be true/false, a number, a text or null");
}

}  // namespace

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file, const engine::Clock& clock,
                                       engine::Log& log, std::shared_ptr<DeviceSimulator> device)
    : file_(std::move(file)), clock_(clock), log_(log), device_(std::move(device)) {}

void JsonLinesAnalytics::customEvent(std::string_view name, const AnalyticsValues& values) {
    Json line;
    line["name"] = name;
    // out refers into line, whose ordered object keeps its members in a vector. Adding a member
    // may move them, so time is added only after the last use of out.
    Json& out = line["values"] = Json::object();
    for (const auto& [key, value] : values) out[key] = toJson(value);
    line["time"] = localTime(clock_);
    // dump without an indent gives a single line and escapes line breaks inside texts, so an event
    // cannot spread over two lines.
    const std::string text = line.dump();
    device_->record("analytics: " + text);
    std::ofstream stream(file_, std::ios::app | std::ios::binary);
    stream << text << '\n';
    // Pushes the buffered text out now, so that a write error shows in the stream state tested
    // next.
    stream.flush();
    if (!stream) {
        log_.warning(fmt::format("analytics: cannot write to {}; the event '{}' is dropped",
                                 file_.string(), name));
    }
}

std::vector<AnalyticsRecord> readAnalyticsFile(const std::filesystem::path& file) {
    std::vector<AnalyticsRecord> records;
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return records;
    std::string text;
    for (int number = 1; std::getline(stream, text); ++number) {
        const std::string where = fmt::format("{}:{}", file.string(), number);
        // With exceptions off, bad syntax gives a discarded value instead; a blank line does so
        // too and is refused below. The first bad line throws, and the records read before it are
        // not returned.
        const Json line = Json::parse(text, nullptr, false);
        if (line.is_discarded() || !line.is_object()) {
            throw AnalyticsFileError(where + ": not a JSON object");
        }
        const auto name = line.find("name");
        const auto values = line.find("values");
        const auto time = line.find("time");
        // Each iterator is compared with end before it is dereferenced, so the order of these
        // tests matters.
        if (name == line.end() || !name->is_string() || values == line.end() ||
            !values->is_object() || time == line.end() || !time->is_string()) {
            throw AnalyticsFileError(where + ": expected \"name\", \"values\" and \"time\"");
        }
        AnalyticsRecord record{name->get<std::string>(), {}, time->get<std::string>()};
        for (const auto& [key, value] : values->items()) {
            record.values.emplace(key, fromJson(value, where));
        }
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace velmoro::platform
