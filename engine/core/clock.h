// The local clock: the one "now" that everything reading the date and time asks, so that a
// command-line start time or a script's clock move changes it for the whole game.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmoro::engine {

using Microseconds = std::chrono::microseconds;
using Instant = std::chrono::sys_time<Microseconds>;

// A date and time of day on the local calendar, as a person reads it.
struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int microsecond = 0;

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// Local calendar time of an instant, in the process's time zone.
LocalDateTime toLocal(Instant instant);
// Offset of local time from UTC at that instant, in seconds (east positive).
int utcOffsetSeconds(Instant instant);
// The instant a local calendar time names, or nothing for a date that does not exist.
std::optional<Instant> fromLocal(const LocalDateTime& local);
// Parses "YYYY-MM-DDTHH:MM:SS" (local time; a space may stand for the T).
std::optional<LocalDateTime> parseIsoLocal(std::string_view text);
// Parses a clock move such as "+25h", "-2d", "90s", "+3m"; nothing for any other text.
std::optional<Microseconds> parseClockMove(std::string_view text);

class Clock {
  public:
    // Starts at the system's current time.
    Clock();
    explicit Clock(Instant start) : now_(start) {}

    Instant now() const { return now_; }
    LocalDateTime nowLocal() const { return toLocal(now_); }
    void set(Instant instant) { now_ = instant; }
    // Moves the clock; the world calls this with every frame's unscaled time.
    void advance(Microseconds by) { now_ += by; }
    void advanceSeconds(double seconds);

  private:
    Instant now_;
};

}  // namespace velmoro::engine
