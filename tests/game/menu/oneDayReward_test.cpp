// The daily gift: due with no saved date, paid once per 24 h, its countdown texts, the turn back
// to due while the menu is open, and a saved date that cannot be read.
#include "game/menu/oneDayReward.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>

#include <fmt/format.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/progress/pref_keys.h"
#include "tests/game/cameras/code_scenes.h"
#include "tests/game/game_world_fixture.h"

namespace velmoro {
namespace {

using namespace std::chrono;
using ::testing::HasSubstr;

// The tests run with TZ=Europe/Berlin (UTC+1 on these dates).
const engine::Instant kNow = engine::Instant(sys_days(2026y / 12 / 23)) + 9h + 15min + 30s + 750ms;

// The menu with the gift button of content/templates/menu/daily_gift.json on its canvas.
class GiftWorld : public testing::GameWorldFixture {
  public:
    static constexpr int kMenu = 1;

    GiftWorld() : scenes(content) {
        world.clock().set(kNow);
        world.setSceneSource(&scenes);
        scenes.set(kMenu, "MainMenu", [this](engine::World& w) {
            engine::SceneObject& canvas = w.createObject("Canvas");
            canvas.addComponent<engine::Canvas>();
            canvas.addComponent<engine::RectTransform>();
            w.instantiate(content.templateRoot(w, "menu/daily_gift"), &canvas);
        });
    }

    void openMenu() {
        loadScene(kMenu);
        frames(1);
    }
    engine::SceneObject& gift() const { return *world.findPath("Canvas/DailyGift"); }
    std::string timer() const {
        return world.findPath("Canvas/DailyGift/Timer")->getComponent<engine::Text>()->text;
    }
    bool isTappable() const { return gift().getComponent<engine::Button>()->isInteractable; }
    int readyLines() {
        int count = 0;
        for (const std::string& line : world.log().recorded()) {
            if (line.find("daily gift is ready") != std::string::npos) ++count;
        }
        return count;
    }

    testing::CodeScenes scenes;
};

TEST(oneDayRewardTest, CountdownShowsHoursMinutesSecondsWithoutLeadingZerosOrDays) {
    struct Case {
        engine::Microseconds span;
        const char* text;
    };
    const Case cases[] = {
        {24h - 250ms, "23:59:59"},          // just collected
        {1h + 5min + 9s, "1:5:9"},          // no leading zeros
        {1h + 5min + 9s + 999ms, "1:5:9"},  // the fraction is cut, not rounded
        {10min, "0:10:0"},
        {26h + 3s, "2:0:3"},  // the clock set back: whole days are not shown
        {0s, "0:0:0"},
        {-400ms, "0:0:0"},  // just gone negative
        {-61s, "0:-1:-1"},  // the parts as they are
    };
    for (const Case& c : cases) {
        EXPECT_EQ(oneDayReward::countdownText(c.span), c.text) << c.span.count() << " us";
    }
}

TEST(oneDayRewardTest, WithNoSavedDateTheGiftIsDueAndATapPaysOnceAndLocksFor24Hours) {
    GiftWorld f;
    f.prefs.setInt(kCoinsKey, 40);
    f.openMenu();
    EXPECT_TRUE(f.isTappable());
    EXPECT_EQ(f.timer(), "Collect Reward!!");
    EXPECT_EQ(f.readyLines(), 1);

    const testing::ScriptResult tap = f.runScript("tap Canvas/DailyGift\n");
    ASSERT_EQ(tap.exitCode, 0) << tap.message;
    EXPECT_EQ(f.prefs.getInt(kCoinsKey), 540);
    // 24 h after the tap, in whole seconds of local time (UTC+1).
    const engine::LocalDateTime tapped = f.world.clock().nowLocal();
    EXPECT_EQ(tapped.day, 23);
    EXPECT_EQ(
        f.prefs.getString(kSavedDateKey),
        fmt::format("12/24/2026 {:02}:{:02}:{:02}", tapped.hour, tapped.minute, tapped.second));
    EXPECT_FALSE(f.isTappable());
    EXPECT_EQ(f.timer(), "23:59:59");
    f.advance(1.0);
    EXPECT_EQ(f.timer(), "23:59:58");

    const testing::ScriptResult again = f.runScript("tap Canvas/DailyGift\n");
    EXPECT_EQ(again.exitCode, engine::kExitActionFailed);
    EXPECT_THAT(again.message, HasSubstr("not interactable"));
    EXPECT_EQ(f.prefs.getInt(kCoinsKey), 540);
    EXPECT_EQ(f.readyLines(), 1);
}

TEST(oneDayRewardTest, CountsDownFromTheSavedMomentAcrossMenuLoadsAndTurnsDueAtZero) {
    GiftWorld f;
    // Due at 11:20:40 local, 1 h 5 min 9.25 s from now.
    f.prefs.setString(kSavedDateKey, "12/23/2026 11:20:40");
    f.openMenu();
    EXPECT_FALSE(f.isTappable());
    EXPECT_EQ(f.timer(), "1:5:9");
    f.advance(1.0);
    EXPECT_EQ(f.timer(), "1:5:8");

    // Away from the menu for an hour: back in it, the countdown goes on from the saved moment.
    f.world.clock().advance(duration_cast<engine::Microseconds>(1h));
    f.openMenu();
    EXPECT_FALSE(f.isTappable());
    EXPECT_EQ(f.timer(), "0:5:8");

    f.advance(5 * 60.0);
    EXPECT_FALSE(f.isTappable());
    EXPECT_EQ(f.readyLines(), 0);
    f.advance(12.0);
    EXPECT_TRUE(f.isTappable());
    EXPECT_EQ(f.timer(), "Collect Reward!!");
    EXPECT_EQ(f.readyLines(), 1);
    EXPECT_EQ(f.prefs.getInt(kCoinsKey), 0) << "nothing is paid until the tap";
}

TEST(oneDayRewardTest, ASavedDateThatCannotBeReadLeavesTheGiftDueAndSaysSo) {
    const engine::PrefValue unreadable[] = {std::string("tomorrow"),
                                            std::string("13/45/2026 25:61:00"), std::int32_t{7}};
    for (const engine::PrefValue& saved : unreadable) {
        GiftWorld f;
        if (const auto* text = std::get_if<std::string>(&saved)) {
            f.prefs.setString(kSavedDateKey, *text);
        } else {
            f.prefs.setInt(kSavedDateKey, std::get<std::int32_t>(saved));
        }
        f.openMenu();
        EXPECT_TRUE(f.isTappable());
        EXPECT_EQ(f.timer(), "Collect Reward!!");
        EXPECT_TRUE(f.hasLogLine("unreadable"));

        // Collecting replaces it with a date that reads.
        ASSERT_EQ(f.runScript("tap Canvas/DailyGift\n").exitCode, 0);
        EXPECT_EQ(f.prefs.getInt(kCoinsKey), 500);
        EXPECT_FALSE(f.isTappable());
        EXPECT_EQ(f.timer(), "23:59:59");
    }
}

}  // namespace
}  // namespace velmoro
