// The calendar's stored date text: ISO 8601 with seven fractional digits of the second and the
// local time's UTC offset ("2026-12-23T10:15:30.1234560+01:00"), the round-trip form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/clock.h"

namespace velmoro {

// The local time of the instant in the process's time zone, with that zone's offset there.
// The clock counts microseconds, so the seventh fractional digit is always 0.
std::string formatRoundTrip(engine::Instant instant);

// The instant a round-trip text names: "yyyy-MM-ddTHH:mm:ss.fffffff" followed by an offset
// ("+01:00", "-05:30"), "Z" for UTC, or nothing for the local time of this time zone. Nothing
// for any other text, or for a date or time that does not exist. The seventh fractional digit
// (tenths of a microsecond) is dropped.
std::optional<engine::Instant> parseRoundTrip(std::string_view text);

}  // namespace velmoro
