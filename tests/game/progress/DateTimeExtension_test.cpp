// DateTimeExtension: the saved-date text, its one key, and what an unreadable one gives.
#include "game/progress/DateTimeExtension.h"

#include <chrono>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/prefs/memory_store.h"
#include "game/progress/pref_keys.h"

namespace velmoro {
namespace {

using namespace std::chrono;
using ::testing::HasSubstr;

// The tests run with TZ=Europe/Berlin: UTC+1 in winter, UTC+2 in summer.
class DateTimeExtensionTest : public ::testing::Test {
  protected:
    DateTimeExtensionTest() {
        world_.setPrefs(&prefs_);
        world_.clock().set(kNow);
        world_.log().setEchoToStderr(false);
        world_.log().setRecording(true);
    }

    // The time of day counts from midnight UTC, not local midnight: 9 h on 23 December is saved as
    // 10:00:00.
    static engine::Instant utc(year_month_day date, microseconds timeOfDay) {
        return engine::Instant(sys_days(date)) + timeOfDay;
    }

    const engine::Instant kNow = utc(2026y / 3 / 1, hours(8));
    // The world holds a pointer to this store, and members are destroyed in reverse order, so
    // prefs_ must be declared before world_ to outlive it.
    engine::MemoryPreferenceStore prefs_;
    engine::World world_;
};

TEST_F(DateTimeExtensionTest, SavesLocalWholeSecondsAndReadsTheSameSecondBack) {
    struct Case {
        const char* what;
        engine::Instant date;
        const char* text;
    };
    // Each text is the UTC time plus the zone's offset on that date: 23:30:05 on 31 December plus
    // 1 h is 00:30:05 on 1 January, so the day, month and year change too.
    const Case cases[] = {
        {"winter, with a fraction dropped", utc(2026y / 12 / 23, 9h + 15min + 30s + 750ms),
         "12/23/2026 10:15:30"},
        {"summer", utc(2026y / 7 / 1, 8h), "07/01/2026 10:00:00"},
        {"local date ahead of the UTC date", utc(2026y / 12 / 31, 23h + 30min + 5s),
         "01/01/2027 00:30:05"},
        {"leap day", utc(2028y / 2 / 29, 11h + 59min + 59s + 999999us), "02/29/2028 12:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DateTimeExtension::SaveDate(world_, c.date, kSavedDateKey);
        EXPECT_EQ(prefs_.get(kSavedDateKey), engine::PrefValue(std::string(c.text)));
        // The text carries no fraction, so 09:15:30.75 UTC comes back as 09:15:30, and even 999999
        // us are cut rather than rounded up.
        EXPECT_EQ(DateTimeExtension::GetSavedDate(world_, kSavedDateKey), floor<seconds>(c.date));
    }
    EXPECT_TRUE(world_.log().recorded().empty());
}

TEST_F(DateTimeExtensionTest, ReadsSavedDateWhateverKeyItIsGiven) {
    const engine::Instant saved = utc(2026y / 12 / 23, 9h);
    DateTimeExtension::SaveDate(world_, saved, kLastRewardTimeKey);
    EXPECT_EQ(prefs_.getString(kLastRewardTimeKey), "12/23/2026 10:00:00");
    // This check must come before anything is saved under kSavedDateKey: reading ignores the key
    // it is given, finds no saved date and gives the clock's time.
    EXPECT_EQ(DateTimeExtension::GetSavedDate(world_, kLastRewardTimeKey), kNow)
        << "a date saved under another key is not the saved date";

    DateTimeExtension::SaveDate(world_, saved, kSavedDateKey);
    EXPECT_EQ(DateTimeExtension::GetSavedDate(world_, "anything"), saved);
    EXPECT_TRUE(world_.log().recorded().empty());
}

TEST_F(DateTimeExtensionTest, AbsentIsNowWithoutAWord) {
    // The extra 250 ms show that the fallback is the clock's time as it stands, not cut to whole
    // seconds as a saved date is.
    const engine::Instant now = kNow + 250ms;
    world_.clock().set(now);
    EXPECT_EQ(DateTimeExtension::GetSavedDate(world_, kSavedDateKey), now);
    EXPECT_TRUE(world_.log().recorded().empty());
}

TEST_F(DateTimeExtensionTest, UnreadableIsNowWithOneWarningQuotingIt) {
    // An empty text is unreadable, unlike an absent one, and so it warns. Missing leading zeros,
    // missing seconds or anything after the seconds also spoil the whole text.
    const char* texts[] = {
        "garbage",
        "",
        "13/01/2026 10:00:00",  // no month 13
        "02/30/2026 10:00:00",  // no 30th of February
        "12/23/2026 24:00:00",
        "12/23/2026 10:60:00",
        "12/23/2026 10:15",
        "1/5/2026 10:15:30",
        "12/23/2026T10:15:30",
        "2026-12-23T10:15:30",
        "12/23/2026 10:15:30 +01:00",
        "-1/23/2026 10:15:30",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        prefs_.setString(kSavedDateKey, text);
        // The log is not cleared between cases, so each one counts its own line from here.
        const std::size_t linesBefore = world_.log().recorded().size();

        EXPECT_EQ(DateTimeExtension::GetSavedDate(world_, kSavedDateKey), kNow);

        const auto& lines = world_.log().recorded();
        ASSERT_EQ(lines.size(), linesBefore + 1);
        EXPECT_THAT(lines.back(), HasSubstr("warning"));
        EXPECT_THAT(lines.back(), HasSubstr("saved date"));
        EXPECT_THAT(lines.back(), HasSubstr(std::string("\"") + text + "\""));
    }

    // A value of the wrong type also gives the clock's time, and the warning names the type found.
    prefs_.setInt(kSavedDateKey, 20261223);
    EXPECT_EQ(DateTimeExtension::GetSavedDate(world_, kSavedDateKey), kNow);
    EXPECT_THAT(world_.log().recorded().back(), HasSubstr("int"));
}

}  // namespace
}  // namespace velmoro
