// The local clock and local calendar conversions (through the C library's time zone rules).
#include "engine/core/clock.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include "engine/core/portability.h"

namespace velmoro::engine {
namespace {

// Rounds down rather than towards zero, so an instant before 1970 lands in the second that
// contains it: -0.25 s gives -1, not 0.
std::time_t toTimeT(Instant instant) {
    return static_cast<std::time_t>(
        std::chrono::floor<std::chrono::seconds>(instant).time_since_epoch().count());
}

// Succeeds only when the whole text is one number: from_chars stops at the first character it
// cannot use, so "1x" fails the end check.
bool readInt(std::string_view text, int& out) {
    if (text.empty()) return false;
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

LocalDateTime toLocal(Instant instant) {
    const std::time_t t = toTimeT(instant);
    std::tm tm{};
    localtime_r(&t, &tm);
    // Measured from the same floored second that toTimeT used, so it stays in 0..999999 before
    // 1970 too: -0.25 s is second -1 plus 750000.
    const auto sub = instant - std::chrono::floor<std::chrono::seconds>(instant);
    return {tm.tm_year + 1900,
            tm.tm_mon + 1,
            tm.tm_mday,
            tm.tm_hour,
            tm.tm_min,
            tm.tm_sec,
            static_cast<int>(sub.count())};
}

int utcOffsetSeconds(Instant instant) {
    const std::time_t t = toTimeT(instant);
    std::tm tm{};
    localtime_r(&t, &tm);
    // Includes daylight saving when it is in force at that instant, so one zone can give different
    // values over a year.
    return static_cast<int>(tm.tm_gmtoff);
}

std::optional<Instant> fromLocal(const LocalDateTime& local) {
    if (local.month < 1 || local.month > 12 || local.day < 1 || local.day > 31 || local.hour < 0 ||
        local.hour > 23 || local.minute < 0 || local.minute > 59 || local.second < 0 ||
        local.second > 59 || local.microsecond < 0 || local.microsecond > 999999) {
        return std::nullopt;
    }
    const std::chrono::year_month_day ymd{std::chrono::year(local.year),
                                          std::chrono::month(static_cast<unsigned>(local.month)),
                                          std::chrono::day(static_cast<unsigned>(local.day))};
    // The range checks above let 30 February through, and mktime would quietly carry it over into
    // March.
    if (!ymd.ok()) return std::nullopt;
    std::tm tm{};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    // A negative value makes mktime work out from the zone rules whether daylight saving applies;
    // 0 would claim standard time and shift summer times.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1) && !(tm.tm_year == 69 && tm.tm_mday == 31)) {
        return std::nullopt;
    }
    return Instant(std::chrono::seconds(t)) + Microseconds(local.microsecond);
}

std::optional<LocalDateTime> parseIsoLocal(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != ' ') || text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    LocalDateTime local;
    if (!readInt(text.substr(0, 4), local.year) || !readInt(text.substr(5, 2), local.month) ||
        !readInt(text.substr(8, 2), local.day) || !readInt(text.substr(11, 2), local.hour) ||
        !readInt(text.substr(14, 2), local.minute) || !readInt(text.substr(17, 2), local.second)) {
        return std::nullopt;
    }
    // Called only for its checks: month 13 or 29 February 2023 reads as valid digits but is turned
    // down here.
    if (!fromLocal(local)) return std::nullopt;
    return local;
}

std::optional<Microseconds> parseClockMove(std::string_view text) {
    if (text.size() < 2) return std::nullopt;
    int sign = 1;
    if (text.front() == '+' || text.front() == '-') {
        sign = text.front() == '-' ? -1 : 1;
        text.remove_prefix(1);
    }
    const char unit = text.back();
    text.remove_suffix(1);
    double amount = 0.0;
    const auto* end = text.data() + text.size();
    const auto result = fromChars(text.data(), end, amount);
    // The text is empty here for input such as "+s". Refusing a negative amount stops a second
    // sign, as in "+-2d", from being accepted.
    if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(amount) ||
        amount < 0.0) {
        return std::nullopt;
    }
    double seconds = 0.0;
    switch (unit) {
        case 's':
            seconds = amount;
            break;
        case 'm':
            seconds = amount * 60.0;
            break;
        case 'h':
            seconds = amount * 3600.0;
            break;
        case 'd':
            seconds = amount * 86400.0;
            break;
        default:
            return std::nullopt;
    }
    // A century either way is more than any calendar in the game needs.
    if (seconds > 100.0 * 366.0 * 86400.0) return std::nullopt;
    // The limit above keeps this near 3.2e15 microseconds at most, well inside 64 bits. "-2d"
    // arrives as sign -1 and 172800 s and gives -172800000000.
    return Microseconds(static_cast<std::int64_t>(std::llround(sign * seconds * 1e6)));
}

Clock::Clock() : now_(std::chrono::floor<Microseconds>(std::chrono::system_clock::now())) {}

void Clock::advanceSeconds(double seconds) {
    // Each call rounds to the nearest microsecond on its own, so steps under half a microsecond
    // never add up to a move.
    now_ += Microseconds(static_cast<std::int64_t>(std::llround(seconds * 1e6)));
}

}  // namespace velmoro::engine
