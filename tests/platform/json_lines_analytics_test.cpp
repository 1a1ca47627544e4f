// Analytics as JSON lines: the line format with the clock's local time, reading them back, and
// a file that cannot be written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/json_lines_analytics.h"
#include "tests/platform/platform_fixture.h"

namespace velmoro::platform {
namespace {

using ::testing::HasSubstr;
using testing::PlatformFixture;

// Returns the lines without their line breaks. A file that cannot be opened gives an empty list,
// which the caller's size check then reports.
std::vector<std::string> lines(const std::filesystem::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Checks the first line as raw text and both lines through the reader, so the written format and
// the reading back are tested separately.
TEST(JsonLinesAnalyticsTest, AppendsOneLinePerEventWithTheClocksLocalTime) {
    PlatformFixture f;
    // Local time in Berlin (the tests' time zone), winter: UTC+1.
    f.world.clock().set(*engine::fromLocal({2026, 12, 23, 10, 15, 30, 250000}));
    Analytics& analytics = f.services->analytics();
    analytics.customEvent("level_start", {{"level_index", 7}});
    // 25 hours change both the day and the hour: 10:15:30 on the 23rd becomes 11:15:30 on the
    // 24th. An event stamped with a stale time would show.
    f.world.clock().advance(std::chrono::hours(25));
    // One value each of a truth value, a fraction and a string. The quotes in the name must be
    // escaped in the file to come back unchanged.
    analytics.customEvent("mixed",
                          {{"flag", true}, {"ratio", 0.5}, {"who", std::string("Ann \"A\"")}});

    // The path the fixture put into the simulator's configuration.
    const auto file = f.scratch.path / "analytics.jsonl";
    const auto written = lines(file);
    ASSERT_EQ(written.size(), 2u);
    // The time is written in whole seconds; the fraction set on the clock does not appear.
    EXPECT_EQ(written[0],
              R"({"name":"level_start","values":{"level_index":7},"time":"2026-12-23T10:15:30"})");
    const auto read = readAnalyticsFile(file);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "level_start");
    EXPECT_EQ(read[0].values, (AnalyticsValues{{"level_index", 7}}));
    EXPECT_EQ(read[1].time, "2026-12-24T11:15:30");
    EXPECT_EQ(read[1].values,
              (AnalyticsValues{{"flag", true}, {"ratio", 0.5}, {"who", std::string("Ann \"A\"")}}));
    EXPECT_TRUE(f.hasLogged("analytics: {\"name\":\"level_start\""));
}

// Losing an event must not stop the game: the call returns normally and the last log entry names
// the event.
TEST(JsonLinesAnalyticsTest, AnUnwritableFileDropsTheEventWithAWarning) {
    PlatformFixture f;
    auto device = std::make_shared<DeviceSimulator>(DeviceSimulator::Settings{});
    // Built directly, not taken from the fixture, to give it a path whose folder does not exist.
    JsonLinesAnalytics analytics(f.scratch.path / "missing-folder" / "analytics.jsonl",
                                 f.world.clock(), f.world.log(), device);
    analytics.customEvent("level_start", {{"level_index", 1}});
    ASSERT_FALSE(f.world.log().recorded().empty());
    EXPECT_THAT(f.world.log().recorded().back(), HasSubstr("the event 'level_start' is dropped"));
}

TEST(JsonLinesAnalyticsTest, ReadingABadFileNamesTheLine) {
    PlatformFixture f;
    const auto file = f.scratch.path / "bad.jsonl";
    const std::pair<const char*, const char*> rows[] = {
        {"not json\n", "bad.jsonl:1: not a JSON object"},
        {R"({"name":"a","values":{},"time":"t"})"
         "\n"
         R"({"name":"b","values":[],"time":"t"})",
         "bad.jsonl:2: expected \"name\", \"values\" and \"time\""},
        {R"({"name":"a","values":{"v":[1]},"time":"t"})", "bad.jsonl:1: a value must be"},
    };
    for (const auto& [text, message] : rows) {
        // The stream is a temporary that closes at the end of this statement, so the text is in
        // the file before it is read. Truncating removes the row before.
        std::ofstream(file, std::ios::trunc) << text;
        try {
            readAnalyticsFile(file);
            ADD_FAILURE() << "read: " << text;
        } catch (const AnalyticsFileError& e) {
            EXPECT_THAT(e.what(), HasSubstr(message));
        }
    }
    // A file that does not exist reads as no events, not as an error.
    EXPECT_TRUE(readAnalyticsFile(f.scratch.path / "none.jsonl").empty());
}

}  // namespace
}  // namespace velmoro::platform
