// The --ads and --installed-apps values: what they set, and what they refuse and say.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/simulator_options.h"

namespace velmoro::platform {
namespace {

using ::testing::HasSubstr;
constexpr FillOutcome F = FillOutcome::Fill;
constexpr FillOutcome N = FillOutcome::NoFill;
constexpr FillOutcome E = FillOutcome::Error;

TEST(AdsOptionTest, SetsEachNetworkAndKind) {
    struct Row {
        const char* text;
        AdOutcomes expected;  // banner, interstitial, rewarded, video, rewardedVideo
    };
    const Row rows[] = {
        // a network at a time
        {"display=fill,video=nofill", {F, F, F, N, N}},
        {"all=error", {E, E, E, E, E}},
        // a later item overrides an earlier one for what it names, and only that
        {"all=nofill,display.banner=fill", {F, N, N, N, N}},
        {"display.banner=fill,all=nofill", {N, N, N, N, N}},
        // one kind of each network
        {"display.interstitial=nofill,video.rewardedVideo=error", {F, N, F, F, E}},
        {"display.rewarded=error,video.video=nofill", {F, F, E, N, F}},
    };
    for (const Row& row : rows) EXPECT_EQ(parseAdsOption(row.text), row.expected) << row.text;
    EXPECT_EQ(AdOutcomes{}, (AdOutcomes{F, F, F, F, F}));
}

TEST(AdsOptionTest, BadValuesSayWhatIsWrong) {
    const std::pair<const char*, const char*> rows[] = {
        {"", "expected TARGET=OUTCOME items"},
        {"display", "'display' is not TARGET=OUTCOME"},
        {"display=fill,", "'' is not TARGET=OUTCOME"},
        {"display=full", "'full' is not an outcome (fill, nofill or error)"},
        {"display=", "'' is not an outcome"},
        {"radio=fill", "'radio' is not an ad target (all, display, video, display.banner,"},
        // names are exact
        {"Display=fill", "'Display' is not an ad target"},
        {"video.rewarded=fill", "'video.rewarded' is not an ad target"},
    };
    for (const auto& [text, message] : rows) {
        try {
            parseAdsOption(text);
            ADD_FAILURE() << "accepted: '" << text << "'";
        } catch (const SimulatorOptionError& e) {
            EXPECT_THAT(e.what(), HasSubstr(message)) << text;
        }
    }
}

TEST(InstalledAppsOptionTest, ReadsPackageIdsAndRefusesOthers) {
    EXPECT_EQ(parseInstalledApps("com.whatsapp,org.telegram.messenger"),
              (std::vector<std::string>{"com.whatsapp", "org.telegram.messenger"}));
    EXPECT_TRUE(parseInstalledApps("").empty());
    EXPECT_THAT(defaultInstalledApps(), ::testing::Contains("com.whatsapp"));

    const char* bad[] = {
        "whatsapp",               // one name is not a package id
        "com..whatsapp",          // an empty name
        "com.whatsapp,",          // an empty item
        "com.whats app",          // a space
        "com.1whatsapp",          // a name starting with a digit
        "com.whatsapp;rm -rf ~",  // anything else
    };
    for (const char* text : bad) {
        try {
            parseInstalledApps(text);
            ADD_FAILURE() << "accepted: '" << text << "'";
        } catch (const SimulatorOptionError& e) {
            EXPECT_THAT(e.what(), HasSubstr("is not an Android package id")) << text;
        }
    }
}

}  // namespace
}  // namespace velmoro::platform
