// The ad manager's answers to a watched video and to the focus: where a reward is paid (250
// coins in the menu, Reward2 on a completed level, Reward1 otherwise), that a video not watched
// to its end pays nothing, and what losing and regaining the focus does to the time scale, the
// sound and the banner.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/ui/text.h"
#include "game/progress/pref_keys.h"
#include "tests/game/cameras/code_scenes.h"
#include "tests/game/game_world_fixture.h"

namespace velmoro {
namespace {

using platform::testing::withAds;

constexpr int kMenu = 1;
constexpr int kLevel = 2;

// The intro with the ad manager, an empty menu and a level whose manager has a pause panel, a
// completion panel (total 197, balance, double-reward button), a sound playing and no level
// or car templates: "next" from it goes back to the menu.
class AdsWorld : public testing::GameWorldFixture {
  public:
    explicit AdsWorld(platform::SimulatorConfig config = {})
        : GameWorldFixture(std::move(config)), scenes(content) {
        world.setSceneSource(&scenes);
        scenes.set(0, "Intro", [this](engine::World& w) {
            w.instantiate(content.templateRoot(w, "ads/ad_manager"));
        });
        scenes.set(kMenu, "MainMenu", [this](engine::World& w) { addSound(w); });
        scenes.set(kLevel, "GamePlay", [this](engine::World& w) { buildLevel(w); });
    }

    // Starts the run in the intro, lets the first ads load, then goes to the scene.
    _ads_manager& startIn(int scene) {
        loadScene(0);
        advance(1.0);
        loadScene(scene);
        frames(1);
        return *_ads_manager::instance;
    }

    // The menu's banner: created, then hidden until a screen asks for it.
    void makeBanner() {
        _ads_manager& ads = *_ads_manager::instance;
        ads._show_display_Banner_new(platform::AdPosition::Top, platform::AdSize::Banner, true);
        ads.hideBanner(false);
        advance(1.0);
    }
    bool isBannerOnScreen() const { return !device->layout().banners.empty(); }

    int linesEqualTo(std::string_view text) {
        const auto& lines = world.log().recorded();
        return static_cast<int>(std::count(lines.begin(), lines.end(), text));
    }
    int deviceEntries(std::string_view text) const {
        const auto& log = device->log();
        return static_cast<int>(std::count(log.begin(), log.end(), text));
    }

    testing::CodeScenes scenes;
    GameManager* level = nullptr;
    engine::AudioSource* sound = nullptr;

  private:
    void addSound(engine::World& w) {
        sound = &w.createObject("Music").addComponent<engine::AudioSource>();
        sound->setClip(audio->loadClip("sounds/engine_loop"));
        sound->setLooping(true);
        sound->play();
    }
    void buildLevel(engine::World& w) {
        addSound(w);
        engine::SceneObject& object = w.createObject("GameManager");
        object.setActive(false);
        level = &object.addComponent<GameManager>();
        level->_level_pause_panel = &w.createObject("PausePanel");
        level->_level_pause_panel->setActive(false);
        level->TotalRewardText = &w.createObject("Total").addComponent<engine::Text>();
        level->TotalRewardText->text = "197";
        level->TotalCoinText = &w.createObject("Balance").addComponent<engine::Text>();
        level->adButton = &w.createObject("DoubleReward");
        object.setActive(true);
    }
};

TEST(RewardDispatchTest, AVideoPaysOnlyWhenWatchedToItsEndAndThenByWhereThePlayerIs) {
    enum class Pays { Nothing, MenuCoins, DoubleReward, SkipLevel };
    struct Row {
        const char* what;
        const char* ads;
        int scene;
        bool isCompleted;
        bool isCompletionAd;  // Comp_ad's fallback "video" instead of the rewarded request
        bool isWatched;       // to its end; else closed early
        Pays pays;
    };
    const Row rows[] = {
        {"menu, video network", "all=fill", kMenu, false, false, true, Pays::MenuCoins},
        {"menu, display network", "video.rewardedVideo=nofill", kMenu, false, false, true,
         Pays::MenuCoins},
        {"completion panel, video network", "all=fill", kLevel, true, false, true,
         Pays::DoubleReward},
        {"completion panel, display network", "video.rewardedVideo=nofill", kLevel, true, false,
         true, Pays::DoubleReward},
        {"completion ad falls back to \"video\"", "display.interstitial=nofill", kLevel, true, true,
         true, Pays::DoubleReward},
        {"fail or pause panel, video network", "all=fill", kLevel, false, false, true,
         Pays::SkipLevel},
        {"fail or pause panel, display network", "video.rewardedVideo=nofill", kLevel, false, false,
         true, Pays::SkipLevel},
        {"menu, closed early", "all=fill", kMenu, false, false, false, Pays::Nothing},
        {"menu, display video closed early", "video.rewardedVideo=nofill", kMenu, false, false,
         false, Pays::Nothing},
        {"completion panel, closed early", "all=fill", kLevel, true, false, false, Pays::Nothing},
        {"fail panel, display video closed early", "video.rewardedVideo=nofill", kLevel, false,
         false, false, Pays::Nothing},
        {"completion fallback \"video\" skipped", "display.interstitial=nofill", kLevel, true, true,
         false, Pays::Nothing},
    };
    for (const Row& row : rows) {
        AdsWorld f(withAds(row.ads));
        f.prefs.setInt(kCoinsKey, 1000);
        f.prefs.setInt(kLevelsKey, 4);
        MainMenu::_current_level = 7;
        _ads_manager& ads = f.startIn(row.scene);
        if (f.level != nullptr) f.level->isCompleted = row.isCompleted;
        row.isCompletionAd ? ads.Comp_ad() : ads._show_rewarded_video_display();
        f.frames(1);
        ASSERT_TRUE(row.isWatched ? f.device->watchFullScreen() : f.device->closeFullScreen())
            << row.what;
        f.frames(2);

        const bool isMenu = row.pays == Pays::MenuCoins;
        const bool isDouble = row.pays == Pays::DoubleReward;
        const bool isSkip = row.pays == Pays::SkipLevel;
        EXPECT_EQ(f.prefs.getInt(kCoinsKey), isMenu ? 1250 : isDouble ? 1394 : 1000) << row.what;
        EXPECT_EQ(f.prefs.getInt(kLevelsKey), isSkip ? 7 : 4) << row.what;
        EXPECT_EQ(f.linesEqualTo("complete"), isDouble ? 1 : 0) << row.what;
        EXPECT_EQ(f.linesEqualTo("fail"), isSkip ? 1 : 0) << row.what;
        // The dispatch closes the rewarded panel; without a reward it stays for its own
        // controls (the completion ad never opened it).
        const bool isPanelLeft = row.pays == Pays::Nothing && !row.isCompletionAd;
        EXPECT_EQ(ads.rewarded_panel->activeSelf(), isPanelLeft) << row.what;
        EXPECT_FALSE(ads.rewarded_panel->transform().child(1)->object().activeSelf()) << row.what;
        if (f.level != nullptr && row.isCompleted) {
            EXPECT_EQ(f.level->TotalRewardText->text, isDouble ? "394" : "197") << row.what;
            EXPECT_EQ(f.level->adButton->activeSelf(), !isDouble) << row.what;
        }
        // Skipping goes on to level 8, past this level's last: back to the menu.
        EXPECT_EQ(f.world.activeSceneIndex(), isSkip ? kMenu : row.scene) << row.what;
        EXPECT_EQ(MainMenu::_current_level, isSkip ? 8 : 7) << row.what;
    }
}

TEST(RewardDispatchTest, AfterAVideoTheRewardedPlacementIsLoadedAgainUnlessItFailed) {
    // "rewardedVideo" has no fill, so it is never ready and each request of it shows in the
    // device's log; "video", the completion fallback, is what is shown.
    constexpr const char* kLoad = "video: rewardedVideo loading";
    struct Row {
        const char* what;
        platform::ShowResult result;
        int loadsAfter;
    };
    const Row rows[] = {
        {"finished: paid, then loaded", platform::ShowResult::Finished, 1},
        {"skipped while not ready: loaded", platform::ShowResult::Skipped, 1},
        {"failed: nothing", platform::ShowResult::Failed, 0},
    };
    for (const Row& row : rows) {
        AdsWorld f(withAds("display.interstitial=nofill,video.rewardedVideo=nofill"));
        f.prefs.setInt(kCoinsKey, 1000);
        MainMenu::_current_level = 7;
        _ads_manager& ads = f.startIn(kLevel);
        f.level->isCompleted = true;
        const int loadsBefore = f.deviceEntries(kLoad);
        if (row.result == platform::ShowResult::Failed) {
            f.services->videoAds().show(_ads_manager::placementIdForRewarded);  // not ready
        } else {
            ads.Comp_ad();
            f.frames(1);
            row.result == platform::ShowResult::Finished ? f.device->watchFullScreen()
                                                         : f.device->closeFullScreen();
        }
        f.frames(2);
        EXPECT_EQ(f.deviceEntries(kLoad) - loadsBefore, row.loadsAfter) << row.what;
        const bool isPaid = row.result == platform::ShowResult::Finished;
        EXPECT_EQ(f.prefs.getInt(kCoinsKey), isPaid ? 1394 : 1000) << row.what;
    }
}

TEST(FocusTest, RegainingTheFocusRestartsTimeAndSoundAndBringsTheBannerBack) {
    struct Row {
        const char* what;
        int scene;
        bool isBannerShown;  // shown before the focus went (the restore flag set)
        bool isPauseOpen;
        float timeScaleBefore;
        float timeScaleAfter;
    };
    const Row rows[] = {
        {"level, pause panel open", kLevel, true, true, 0.0f, 0.0f},
        {"level, a tutorial page had frozen it", kLevel, false, false, 0.0f, 1.0f},
        {"level, playing", kLevel, false, false, 1.0f, 1.0f},
        {"menu, banner shown there", kMenu, true, false, 1.0f, 1.0f},
        {"menu, banner hidden by the menu", kMenu, false, false, 1.0f, 1.0f},
    };
    for (const Row& row : rows) {
        AdsWorld f;
        _ads_manager& ads = f.startIn(row.scene);
        f.makeBanner();
        if (row.isBannerShown) {
            ads._show_display_Banner_new(platform::AdPosition::Top, platform::AdSize::Banner,
                                         false);
        }
        if (row.isPauseOpen) f.level->_level_pause_panel->setActive(true);
        f.world.time().setTimeScale(row.timeScaleBefore);

        f.world.notifyFocus(false);
        EXPECT_EQ(f.world.time().timeScale(), 0.0f) << row.what;
        EXPECT_TRUE(f.sound->isPaused()) << row.what;
        EXPECT_FALSE(f.isBannerOnScreen()) << row.what;
        EXPECT_EQ(_ads_manager::isOnLastExitBannerAvailable, row.isBannerShown) << row.what;
        const int hidesWhileAway = f.deviceEntries("display: banner#1 hide");

        f.world.notifyFocus(true);
        EXPECT_EQ(f.world.time().timeScale(), row.timeScaleAfter) << row.what;
        EXPECT_TRUE(f.sound->isPlaying()) << row.what;
        EXPECT_EQ(f.isBannerOnScreen(), row.isBannerShown) << row.what;
        if (row.isBannerShown) {
            EXPECT_EQ(_ads_manager::lastBannerPosition, platform::AdPosition::Top) << row.what;
        } else {
            // Hidden by the menu once, and not again by the focus.
            EXPECT_EQ(hidesWhileAway, 1) << row.what;
        }
    }
}

TEST(FocusTest, TheLaunchFocusGainStartsTimeAndSoundWithoutABanner) {
    AdsWorld f;
    f.startIn(kMenu);
    f.makeBanner();
    f.sound->pause();
    f.world.time().setTimeScale(0.0f);
    f.world.notifyFocus(true);
    EXPECT_EQ(f.world.time().timeScale(), 1.0f);
    EXPECT_TRUE(f.sound->isPlaying());
    EXPECT_FALSE(f.isBannerOnScreen());
    EXPECT_EQ(f.deviceEntries("display: banner#1 show"), 0);
}

TEST(FocusTest, ThePauseAdTakesTheFocusAndThePausePanelKeepsTheGameFrozenAfterIt) {
    AdsWorld f;
    f.startIn(kLevel);
    f.makeBanner();
    f.level->_buttons("pause");
    f.advance(0.3);  // the pause ad is due 0.15 s after the panel
    ASSERT_TRUE(f.device->isFullScreenShown());
    EXPECT_FALSE(f.world.hasFocus());
    EXPECT_EQ(f.world.time().timeScale(), 0.0f);
    EXPECT_TRUE(f.sound->isPaused());
    EXPECT_FALSE(f.isBannerOnScreen()) << "the ad covers it; it comes back after";

    f.device->closeFullScreen();
    f.frames(2);
    EXPECT_TRUE(f.world.hasFocus());
    EXPECT_EQ(f.world.time().timeScale(), 0.0f) << "the pause panel is still open";
    EXPECT_TRUE(f.sound->isPlaying());
    EXPECT_TRUE(f.isBannerOnScreen());

    f.level->_buttons("resume");
    EXPECT_EQ(f.world.time().timeScale(), 1.0f);
}

}  // namespace
}  // namespace velmoro
