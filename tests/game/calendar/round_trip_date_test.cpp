// The calendar's round-trip date text: what is written, and which texts read back as what.
#include "game/calendar/round_trip_date.h"

#include <chrono>

#include <gtest/gtest.h>

namespace velmoro {
namespace {

using namespace std::chrono;

// The tests run with TZ=Europe/Berlin: UTC+1 in winter, UTC+2 in summer.
engine::Instant utc(year_month_day date, microseconds timeOfDay) {
    return engine::Instant(sys_days(date)) + timeOfDay;
}

TEST(RoundTripDate, WritesLocalTimeWithSevenDigitsAndTheOffsetAndReadsItBack) {
    struct Case {
        const char* what;
        engine::Instant instant;
        const char* text;
    };
    const Case cases[] = {
        {"winter", utc(2026y / 12 / 23, 9h + 15min + 30s + 123456us),
         "2026-12-23T10:15:30.1234560+01:00"},
        {"summer", utc(2026y / 7 / 1, 8h), "2026-07-01T10:00:00.0000000+02:00"},
        {"local date ahead of the UTC date", utc(2026y / 12 / 31, 23h + 30min + 1us),
         "2027-01-01T00:30:00.0000010+01:00"},
        {"leap day", utc(2028y / 2 / 29, 11h + 59min + 59s + 999999us),
         "2028-02-29T12:59:59.9999990+01:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(formatRoundTrip(c.instant), c.text);
        EXPECT_EQ(parseRoundTrip(c.text), c.instant);
    }
}

TEST(RoundTripDate, ReadsEveryZoneFormToTheSameInstant) {
    const engine::Instant expected = utc(2026y / 12 / 23, 9h + 15min + 30s + 123456us);
    const char* texts[] = {
        "2026-12-23T10:15:30.1234560+01:00",  // as written here
        "2026-12-23T09:15:30.1234560Z",       // UTC
        "2026-12-23T04:15:30.1234560-05:00",  // written in another zone
        "2026-12-23T14:45:30.1234560+05:30",  // a half-hour zone
        "2026-12-23T10:15:30.1234560",        // no zone: this zone's local time
        "2026-12-23T10:15:30.1234569+01:00",  // tenths of a microsecond are dropped
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseRoundTrip(text), expected);
    }
}

TEST(RoundTripDate, RefusesAnyOtherText) {
    const char* texts[] = {
        "",
        "yesterday",
        "12/23/2026 10:15:30",                 // the saved-date form of the daily gift
        "2026-12-23T10:15:30+01:00",           // no fraction
        "2026-12-23T10:15:30.123+01:00",       // too few fractional digits
        "2026-12-23 10:15:30.1234560+01:00",   // a space for the T
        "2026-12-23T10:15:30.1234560+0100",    // offset without its colon
        "2026-12-23T10:15:30.1234560+15:00",   // no zone is that far east
        "2026-12-23T10:15:30.1234560+01:00x",  // something after it
        "2026-02-30T10:15:30.0000000+01:00",   // a day that does not exist
        "2026-13-01T10:15:30.0000000+01:00",
        "2026-12-23T24:00:00.0000000+01:00",
        "2026-12-23T10:60:00.0000000Z",
        "0000-12-23T10:15:30.0000000Z",  // before the first year
        "2026-12-2xT10:15:30.0000000+01:00",
        "-026-12-23T10:15:30.0000000+01:00",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseRoundTrip(text), std::nullopt);
    }
}

}  // namespace
}  // namespace velmoro
