// Writing and reading the round-trip date text.
#include "game/calendar/round_trip_date.h"

#include <chrono>
#include <cstdlib>

#include <fmt/format.h>

namespace velmoro {
namespace {

// "yyyy-MM-ddTHH:mm:ss.fffffff": 27 characters before the offset.
constexpr std::size_t kDateTimeLength = 27;
constexpr int kMaxOffsetHours = 14;  // the widest offset any zone has

// The digits text[at .. at + count) as a number, or -1 when one of them is not a digit.
int digits(std::string_view text, std::size_t at, std::size_t count) {
    // The caller must make sure that at + count lies within the text. No sign is accepted, so -1
    // cannot be mistaken for a parsed value.
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Reads fixed positions up to 19, so the length has to be tested first, as parseRoundTrip does.
bool hasSeparators(std::string_view text) {
    return text[4] == '-' && text[7] == '-' && text[10] == 'T' && text[13] == ':' &&
           text[16] == ':' && text[19] == '.';
}

}  // namespace

std::string formatRoundTrip(engine::Instant instant) {
    const engine::LocalDateTime local = engine::toLocal(instant);
    const int offsetMinutes = engine::utcOffsetSeconds(instant) / 60;
    // The sign is written separately, so hours and minutes come from the absolute value: -330
    // minutes gives 5 and 30, printed as -05:30. An offset of -30 would otherwise lose its sign in
    // the hours.
    const int offset = std::abs(offsetMinutes);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}0{}{:02}:{:02}", local.year,
                       local.month, local.day, local.hour, local.minute, local.second,
                       local.microsecond, offsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
}

std::optional<engine::Instant> parseRoundTrip(std::string_view text) {
    if (text.size() < kDateTimeLength || !hasSeparators(text)) return std::nullopt;
    engine::LocalDateTime local;
    local.year = digits(text, 0, 4);
    local.month = digits(text, 5, 2);
    local.day = digits(text, 8, 2);
    local.hour = digits(text, 11, 2);
    local.minute = digits(text, 14, 2);
    local.second = digits(text, 17, 2);
    local.microsecond = digits(text, 20, 6);
    // Any -1 from digits ends here, before the unsigned casts below. The seventh fractional digit
    // must be a digit even though its value is not used.
    if (local.year < 1 || local.month < 0 || local.day < 0 || local.hour < 0 || local.minute < 0 ||
        local.second < 0 || local.microsecond < 0 || digits(text, 26, 1) < 0) {
        return std::nullopt;
    }
    const std::string_view zone = text.substr(kDateTimeLength);
    if (zone.empty()) return engine::fromLocal(local);

    int offsetMinutes = 0;
    if (zone != "Z") {
        // The length is tested first, which keeps the indexing that follows within the zone text.
        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') {
            return std::nullopt;
        }
        const int hours = digits(zone, 1, 2);
        const int minutes = digits(zone, 4, 2);
        if (hours < 0 || minutes < 0 || hours > kMaxOffsetHours || minutes > 59) {
            return std::nullopt;
        }
        // The sign covers hours and minutes together: -05:30 becomes -330, not -300 + 30.
        offsetMinutes = (zone[0] == '-' ? -1 : 1) * (hours * 60 + minutes);
    }
    // Checked as a UTC time first, so that a date that does not exist is refused.
    const std::chrono::year_month_day date{std::chrono::year(local.year),
                                           std::chrono::month(static_cast<unsigned>(local.month)),
                                           std::chrono::day(static_cast<unsigned>(local.day))};
    if (!date.ok() || local.hour > 23 || local.minute > 59 || local.second > 59) {
        return std::nullopt;
    }
    // Subtracting the offset turns local time into UTC. For 10:15 at +01:00 the minutes term is 15
    // - 60 = -45, which brings 10 hours back to 09:15.
    return engine::Instant(std::chrono::sys_days(date)) + std::chrono::hours(local.hour) +
           std::chrono::minutes(local.minute - offsetMinutes) + std::chrono::seconds(local.second) +
           engine::Microseconds(local.microsecond);
}

}  // namespace velmoro
