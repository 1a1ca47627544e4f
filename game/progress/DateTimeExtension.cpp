// Writing and parsing the saved-date text, through the engine's local calendar conversions.
#include "game/progress/DateTimeExtension.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "game/progress/pref_keys.h"

namespace velmoro {
namespace {

// The shape of a saved date, as formatSavedDate writes it: each letter is one digit of a field.
constexpr std::string_view kPattern = "MM/dd/yyyy HH:mm:ss";

using Field = int engine::LocalDateTime::*;
// Maps each pattern letter to the field its digits build. Case matters: 'M' is the month, 'm' the
// minute. A pattern character with no entry here ('/', ':' or the space) must appear in the text
// exactly as it stands.
constexpr std::pair<char, Field> kFields[] = {
    {'M', &engine::LocalDateTime::month},  {'d', &engine::LocalDateTime::day},
    {'y', &engine::LocalDateTime::year},   {'H', &engine::LocalDateTime::hour},
    {'m', &engine::LocalDateTime::minute}, {'s', &engine::LocalDateTime::second},
};

// Zero padding gives the fixed widths the parser insists on: 5 January 2026, 09:04:03 becomes
// "01/05/2026 09:04:03", 19 characters.
std::string formatSavedDate(const engine::LocalDateTime& local) {
    return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", local.month, local.day, local.year,
                       local.hour, local.minute, local.second);
}

// Nothing when the text has another shape: the pattern fixes every width, so "1/5/2026" is
// not a saved date. Whether the date exists is left to fromLocal.
std::optional<engine::LocalDateTime> parseSavedDate(std::string_view text) {
    // Equal lengths also keep kPattern[i] within bounds in the loop below.
    if (text.size() != kPattern.size()) return std::nullopt;
    engine::LocalDateTime local;
    // Digits are appended to what a field already holds, so the date has to begin at zero: a month
    // starting at 1 would read "12" as 112.
    local.year = local.month = local.day = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto* field = std::find_if(std::begin(kFields), std::end(kFields),
                                         [&](const auto& f) { return f.first == kPattern[i]; });
        if (field == std::end(kFields)) {
            if (c != kPattern[i]) return std::nullopt;
        } else if (c >= '0' && c <= '9') {
            // Shifts the earlier digits one decimal place left: "2026" builds up as 2, 20, 202,
            // 2026.
            local.*(field->second) = local.*(field->second) * 10 + (c - '0');
        } else {
            return std::nullopt;
        }
    }
    return local;
}

void warnUnreadable(engine::World& world, std::string_view what) {
    world.log().warning(fmt::format(
        "the saved date under \"{}\" was unreadable ({}); taking the current time instead",
        kSavedDateKey, what));
}

}  // namespace

void DateTimeExtension::SaveDate(engine::World& world, engine::Instant _date,
                                 std::string_view Key) {
    world.prefs().setString(Key, formatSavedDate(engine::toLocal(_date)));
}

engine::Instant DateTimeExtension::GetSavedDate(engine::World& world, std::string_view /*key*/) {
    const std::optional<engine::PrefValue> saved = world.prefs().get(kSavedDateKey);
    // Having no saved date is the normal state before the first gift, so this path logs no
    // warning.
    if (!saved) return world.clock().now();
    // get_if gives null instead of throwing when the preference holds another type, so a number
    // stored under this key ends in a warning and not an exception.
    const auto* text = std::get_if<std::string>(&*saved);
    if (text == nullptr) {
        warnUnreadable(world, fmt::format("it is stored as {}, not as text",
                                          engine::prefTypeName(engine::prefTypeOf(*saved))));
        return world.clock().now();
    }
    const std::optional<engine::LocalDateTime> local = parseSavedDate(*text);
    // Empty in two cases: the text has the wrong shape, or it has the right shape but names no
    // real date, such as "02/30/2026 10:00:00". Both share the warning below, which quotes the
    // text.
    const std::optional<engine::Instant> instant = local ? engine::fromLocal(*local) : std::nullopt;
    if (!instant) {
        warnUnreadable(world, fmt::format("\"{}\"", *text));
        return world.clock().now();
    }
    return *instant;
}

}  // namespace velmoro
