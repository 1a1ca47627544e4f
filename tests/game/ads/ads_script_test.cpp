// A headless scripted run: a tap asks for a rewarded video, the panel and the test ad come up,
// "ad watch" watches it, and the network's reward callback reaches the ad manager, whose
// reward dispatch closes the panel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/script/script_runner.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_actions.h"
#include "engine/ui/ui_image.h"
#include "platform/platform_actions.h"
#include "tests/game/ads/ads_fixture.h"

namespace velmoro {
namespace {

using platform::testing::withAds;
using testing::AdsFixture;

// The subsystems in the app's order (input, widgets, script, platform) and a menu button that
// asks for a rewarded video.
class ScriptedAds {
  public:
    ScriptedAds(const char* ads, const std::string& script)
        : f(withAds(ads), [&](engine::World& world) {
              world.addSubsystem(std::make_unique<engine::EventSystem>());
              auto r = std::make_unique<engine::ScriptRunner>(
                  engine::parseScript(script, "ads.script"), "ads.script");
              engine::addCoreActions(*r);
              engine::addUiActions(*r);
              platform::addPlatformActions(*r);
              r->validate();
              runner = &world.addSubsystem(std::move(r));
          }) {
        _ads_manager& manager = f.manager();
        engine::SceneObject& canvas = f.world.createObject("Menu");
        canvas.addComponent<engine::Canvas>();
        engine::SceneObject& button = f.world.createObject("RewardedAd", &canvas);
        auto& rect = button.addComponent<engine::RectTransform>();
        rect.setSize({240.0f, 80.0f});
        button.addComponent<engine::UiImage>();
        button.addComponent<engine::Button>().onClick.add(manager, "_show_rewarded_video_display");
    }

    // Runs until the script ends; the exit code (0 done).
    int run() {
        for (int i = 0; i < 5000 && !runner->isFinished(); ++i) f.frames(1);
        return runner->exitCode().value_or(engine::kExitDone);
    }

    engine::ScriptRunner* runner = nullptr;
    AdsFixture f;
};

TEST(AdsScriptTest, AdWatchDeliversTheRewardCallbackToTheManager) {
    const std::string script =
        "@1 tap-bound _ads_manager._show_rewarded_video_display\n"
        "+0.1 expect active ad_manager/rewarded_panel\n"
        "+0.5 ad watch\n"
        "+0.1 expect inactive ad_manager/rewarded_panel\n"
        "+0.1 quit\n";
    // The video network's rewarded video, and the display network's when the other has none.
    for (const char* ads : {"all=fill", "video.rewardedVideo=nofill"}) {
        ScriptedAds run(ads, script);
        EXPECT_EQ(run.run(), engine::kExitDone) << ads << ": " << run.runner->message();
        EXPECT_FALSE(run.f.device->isFullScreenShown());
        EXPECT_TRUE(run.f.world.hasFocus());
    }
}

TEST(AdsScriptTest, WithNoVideoThePanelShowsItsNoticeAndItsCloseControlHidesIt) {
    ScriptedAds run("video.rewardedVideo=nofill,display.rewarded=nofill",
                    "@1 tap-bound _ads_manager._show_rewarded_video_display\n"
                    "+0.1 expect active ad_manager/rewarded_panel/Notice\n"
                    "+0.1 tap ad_manager/rewarded_panel/Close\n"
                    "+0.1 expect inactive ad_manager/rewarded_panel\n"
                    "+0.1 ad watch\n");
    // Nothing to watch: the last line fails the run.
    EXPECT_EQ(run.run(), engine::kExitActionFailed);
    EXPECT_THAT(run.runner->message(), ::testing::HasSubstr("line 5"));
    EXPECT_THAT(run.runner->message(), ::testing::HasSubstr("no full-screen ad is on screen"));
    EXPECT_FALSE(run.f.world.findPath("ad_manager/rewarded_panel/Notice")->activeSelf());
}

}  // namespace
}  // namespace velmoro
