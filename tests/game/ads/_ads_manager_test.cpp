// The ad manager against the simulated networks: the singleton, start-up and its guards, the
// banner's bookkeeping, the interstitial call sites and the rewarded-video request.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "game/platform_settings.h"
#include "platform/desktop_url_opener.h"
#include "tests/game/ads/ads_fixture.h"

namespace velmoro {
namespace {

using platform::AdPosition;
using platform::AdSize;
using platform::testing::withAds;
using testing::AdsFixture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Runs the ad manager against a simulated device and checks it by the device's log, its layout and
// the title of the full-screen ad. A test builds an AdsFixture, takes a manager from it, makes a
// call and moves time on, because requests are made at once but ads finish loading later. The
// manager's instance, last banner type and position, and restore flag are static, so they outlast
// one manager; several tests set them first to known values.
std::vector<std::string> networkCalls(const AdsFixture& f) {
    std::vector<std::string> calls;
    for (const std::string& e : f.device->log()) {
        // Keeps the two networks' lines in their order and drops the rest, so a test can compare
        // the whole sequence exactly.
        if (e.starts_with("display: ") || e.starts_with("video: ")) calls.push_back(e);
    }
    return calls;
}

TEST(AdsStartUpTest, StartsBothNetworksInOrderAndMakesTheFirstRequests) {
    AdsFixture f;
    _ads_manager& m = f.manager();
    EXPECT_EQ(_ads_manager::instance.get(), &m);
    EXPECT_TRUE(f.device->log().empty());  // nothing before its first frame
    // A single frame runs the whole start-up, the display network first and then the video
    // network. The ads are requested here but not yet loaded.
    f.frames(1);
    EXPECT_THAT(
        networkCalls(f),
        ElementsAre("display: initialize app test-display-app-0000000000",
                    "display: interstitial#1 create unit test-display-interstitial-0000000002",
                    "display: interstitial#1 load (empty request)",
                    "display: rewarded video load unit test-display-rewarded-0000000003 "
                    "(empty request)",
                    "video: add listener", "video: initialize game 0000000", "video: video loading",
                    "video: rewardedVideo loading"));
    ASSERT_NE(m.rewardBasedVideo, nullptr);
    for (std::size_t count : {m.rewardBasedVideo->onAdLoaded.handlerCount(),
                              m.rewardBasedVideo->onAdFailedToLoad.handlerCount(),
                              m.rewardBasedVideo->onAdOpening.handlerCount(),
                              m.rewardBasedVideo->onAdStarted.handlerCount(),
                              m.rewardBasedVideo->onAdRewarded.handlerCount(),
                              m.rewardBasedVideo->onAdClosed.handlerCount(),
                              m.rewardBasedVideo->onAdLeavingApplication.handlerCount()}) {
        // A second handler on an event would make the manager react twice to one ad.
        EXPECT_EQ(count, 1u);
    }
    // Gives the requests time to finish, so the ads count as loaded.
    f.advance(1.0);
    EXPECT_TRUE(m.interstitial->isLoaded());
    EXPECT_TRUE(m.rewardBasedVideo->isLoaded());
    EXPECT_TRUE(f.services->videoAds().isReady(_ads_manager::placementIdForRewarded));
    EXPECT_FALSE(f.hasLogged("banner#"));  // the menu makes the first banner
}

TEST(AdsStartUpTest, AnErrorEndsItsBlockAndTheNextBlockStillRuns) {
    struct Row {
        const char* what;
        // Clears one id before the first frame, because start-up reads the ids in that frame.
        std::function<void(_ads_manager&)> spoil;
        bool hasInterstitial;
        bool hasRewardedObject;
        // Kept apart from hasRewardedObject, since without a rewarded unit the object is made but
        // no request goes out.
        bool isRewardedRequested;
        bool isVideoStarted;
    };
    const Row rows[] = {
        {"no display app id", [](_ads_manager& m) { m.Display_app_ID.clear(); }, false, false,
         false, true},
        // the interstitial request has a guard of its own: the rewarded request still happens
        {"no interstitial unit", [](_ads_manager& m) { m.Display_Interstitial_ID.clear(); }, false,
         true, true, true},
        {"no rewarded unit", [](_ads_manager& m) { m.Display_Rewarded_ID.clear(); }, true, true,
         false, true},
        {"no video game id", [](_ads_manager& m) { m.Video_ADS.clear(); }, true, true, true, false},
    };
    for (const Row& row : rows) {
        AdsFixture f;
        _ads_manager& m = f.manager();
        row.spoil(m);
        f.frames(1);
        EXPECT_EQ(m.interstitial != nullptr, row.hasInterstitial) << row.what;
        EXPECT_EQ(m.rewardBasedVideo != nullptr, row.hasRewardedObject) << row.what;
        EXPECT_EQ(f.hasLogged("display: rewarded video load unit"), row.isRewardedRequested)
            << row.what;
        // Holds even in the row without a video game id, so the listener is added before the step
        // that fails.
        EXPECT_TRUE(f.hasLogged("video: add listener")) << row.what;
        EXPECT_EQ(f.hasLogged("video: initialize game"), row.isVideoStarted) << row.what;
        EXPECT_TRUE(f.world.log().recorded().empty()) << row.what << ": nothing is reported";
    }
}

TEST(AdsStartUpTest, AWorldWithoutPlatformServicesRunsWithoutAds) {
    engine::World world;
    world.log().setEchoToStderr(false);
    // Must be on before the first frame, or the message checked below would not be kept.
    world.log().setRecording(true);
    // Makes the manager added next the first one, whatever an earlier test left here.
    _ads_manager::instance = nullptr;
    _ads_manager& m = world.createObject("ads").addComponent<_ads_manager>();
    world.frame(1.0f / 60.0f);
    m.Comp_ad();
    m._show_rewarded_video_display();
    m._show_display_Banner_new(AdPosition::Top, AdSize::Banner, true);
    m.hideBanner(true);
    // hideBanner(true) sets the flag even though there is no banner to hide.
    EXPECT_TRUE(_ads_manager::isOnLastExitBannerAvailable);
    // The start-up and the four calls leave one message between them, not one each.
    EXPECT_THAT(world.log().recorded(), ElementsAre(HasSubstr("no platform services")));
    // The flag is static and would otherwise stay true for later tests.
    _ads_manager::isOnLastExitBannerAvailable = false;
}

// Scenes 0 and 1 each hold a copy of the manager's template.
class TwoManagerScenes final : public engine::SceneSource {
  public:
    explicit TwoManagerScenes(engine::ContentLibrary& content) : content_(content) {}
    int sceneCount() const override { return 2; }
    std::optional<std::string> sceneName(int index) const override {
        if (index < 0 || index > 1) return std::nullopt;
        return index == 0 ? "Intro" : "MainMenu";
    }
    std::optional<int> sceneIndex(std::string_view name) const override {
        if (name == "Intro") return 0;
        if (name == "MainMenu") return 1;
        return std::nullopt;
    }
    void populate(engine::World& world, int) override {
        world.instantiate(content_.templateRoot(world, "ads/ad_manager"));
    }
    engine::SceneObject& templateRoot(engine::World& world, std::string_view path) override {
        return content_.templateRoot(world, path);
    }

  private:
    engine::ContentLibrary& content_;
};

TEST(AdsSingletonTest, ALaterManagerDestroysItsOwnObjectAndTheFirstKeepsItsState) {
    AdsFixture f;
    TwoManagerScenes scenes(f.content);
    f.world.setSceneSource(&scenes);
    f.world.loadSceneNow(0);
    f.advance(1.0);
    _ads_manager* first = _ads_manager::instance.get();
    ASSERT_NE(first, nullptr);
    // Gives the first manager a banner and a set restore flag, so there is state that the second
    // manager could disturb.
    first->_show_display_Banner_new(AdPosition::Top, AdSize::Banner, true);
    f.advance(1.0);
    // Kept for comparing addresses: a banner or interstitial made anew would be a different
    // object.
    const platform::BannerView* banner = first->bannerView.get();
    const platform::InterstitialAd* interstitial = first->interstitial.get();

    // Asks for the load, which takes place in the next frame.
    f.world.loadScene(1);
    f.frames(1);  // the load: the second manager is created and destroys its object
    f.advance(1.0);
    EXPECT_EQ(f.world.activeSceneIndex(), 1);
    EXPECT_THAT(f.world.findComponents<_ads_manager>(), ElementsAre(first));
    EXPECT_EQ(_ads_manager::instance.get(), first);
    EXPECT_EQ(first->bannerView.get(), banner);
    EXPECT_EQ(first->interstitial.get(), interstitial);
    EXPECT_TRUE(_ads_manager::isOnLastExitBannerAvailable);
    EXPECT_EQ(f.logged("display: initialize").size(), 1u);  // the second one started nothing
    // The first manager's object came through the scene change and is the one root left; the
    // second copy is gone.
    EXPECT_THAT(f.world.roots(), ElementsAre(&first->object()));
    EXPECT_NE(first->rewarded_panel.get(), nullptr);

    // Found again by the property when the field is empty.
    _ads_manager::instance = nullptr;
    // With the static field empty, the first manager is found in the world and written back to the
    // field.
    EXPECT_EQ(_ads_manager::Instance(f.world), first);
    EXPECT_EQ(_ads_manager::instance.get(), first);
}

TEST(AdsBannerTest, AReuseShowBeforeAnyBannerShowsAndRemembersNothing) {
    AdsFixture f;
    _ads_manager& m = f.startedManager();
    // Known values that the four calls must leave as they are.
    _ads_manager::lastBannerType = AdSize::Leaderboard;
    _ads_manager::lastBannerPosition = AdPosition::Bottom;
    // Pointers to members let one loop run all four calls on the same manager.
    for (auto show : {&_ads_manager::test_Banner, &_ads_manager::test_FullBanner,
                      &_ads_manager::test_smart_banner, &_ads_manager::test_MediumRectangle}) {
        (m.*show)();
    }
    f.advance(1.0);
    EXPECT_EQ(m.bannerView, nullptr);
    EXPECT_FALSE(f.hasLogged("banner#"));
    EXPECT_FALSE(_ads_manager::isOnLastExitBannerAvailable);
    EXPECT_EQ(_ads_manager::lastBannerType, AdSize::Leaderboard);
    EXPECT_EQ(_ads_manager::lastBannerPosition, AdPosition::Bottom);
}

TEST(AdsBannerTest, ANewBannerHidesAndDestroysTheOldOneFirst) {
    AdsFixture f;
    _ads_manager& m = f.startedManager();
    m._show_display_Banner_new(AdPosition::Top, AdSize::Banner, true);
    f.advance(1.0);
    m._test_banner();
    const auto calls = f.logged("banner#");
    // Guards the iterator arithmetic below, which needs at least four lines; the first banner's
    // own lines come before those.
    ASSERT_GE(calls.size(), 5u);
    // The old banner is hidden and destroyed before the new one is created, so there are never two
    // on the screen.
    EXPECT_THAT(std::vector<std::string>(calls.end() - 4, calls.end()),
                ElementsAre("display: banner#1 hide", "display: banner#1 destroy",
                            "display: banner#2 create unit test-display-banner-0000000001, "
                            "banner 320x50 at bottom-right",
                            "display: banner#2 load (empty request)"));
    f.advance(1.0);
    const auto shown = f.device->layout().banners;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].label, "banner#2");
    EXPECT_EQ(_ads_manager::lastBannerPosition, AdPosition::BottomRight);
}

TEST(AdsBannerTest, AReuseShowKeepsTheBannersSizeAndRemembersTheNewOne) {
    AdsFixture f;
    _ads_manager& m = f.startedManager();
    // The menu's start: a new banner, hidden at once.
    m._show_display_Banner_new(AdPosition::Top, AdSize::Banner, true);
    // Hides the banner but keeps the object, which the reuse show below needs. The false also
    // clears the restore flag.
    m.hideBanner(false);
    f.advance(1.0);
    EXPECT_TRUE(f.device->layout().banners.empty());
    EXPECT_FALSE(_ads_manager::isOnLastExitBannerAvailable);

    m.test_FullBanner();
    const auto shown = f.device->layout().banners;
    ASSERT_EQ(shown.size(), 1u);
    // The view keeps the size it was created with, Banner, and only its position changes to the
    // top right.
    EXPECT_EQ(shown[0].rect,
              platform::bannerRect(AdSize::Banner, AdPosition::TopRight, f.device->screenSize()));
    // The remembered type is the one the call stands for, so here it differs from the size on the
    // screen.
    EXPECT_EQ(_ads_manager::lastBannerType, AdSize::MediumRectangle);
    EXPECT_EQ(_ads_manager::lastBannerPosition, AdPosition::TopRight);
    EXPECT_TRUE(_ads_manager::isOnLastExitBannerAvailable);
}

TEST(AdsBannerTest, HideBannerSetsTheRestoreFlagWithOrWithoutABanner) {
    for (const bool hasBanner : {false, true}) {
        for (const bool isFocus : {false, true}) {
            AdsFixture f;
            _ads_manager& m = f.startedManager();
            if (hasBanner) m._show_display_Banner_new(AdPosition::Top, AdSize::Banner, true);
            f.advance(1.0);
            // Starts from the opposite value, so a hideBanner that left the flag alone would fail.
            _ads_manager::isOnLastExitBannerAvailable = !isFocus;
            m.hideBanner(isFocus);
            EXPECT_EQ(_ads_manager::isOnLastExitBannerAvailable, isFocus);
            EXPECT_TRUE(f.device->layout().banners.empty());
        }
    }
}

TEST(AdsBannerTest, AShowThatFailsRemembersNothing) {
    AdsFixture f;
    _ads_manager& m = f.manager();
    m.Display_Banner_ID.clear();
    f.advance(1.0);
    // Neither argument matches the remembered Banner and Top, so a failed show that stored them
    // would be seen below.
    m._show_display_Banner_new(AdPosition::TopRight, AdSize::SmartBanner, true);
    EXPECT_EQ(m.bannerView, nullptr);
    EXPECT_FALSE(_ads_manager::isOnLastExitBannerAvailable);
    EXPECT_EQ(_ads_manager::lastBannerType, AdSize::Banner);
    EXPECT_EQ(_ads_manager::lastBannerPosition, AdPosition::Top);
}

// Full-screen titles as the simulated device gives them; an empty title means that no full-screen
// ad is up.
constexpr const char* kInterstitial = "interstitial (display network)";
constexpr const char* kVideo = "video \"video\" (video network)";

TEST(AdsInterstitialTest, EachCallSiteShowsItsFirstChoiceOrItsFallback) {
    struct Row {
        const char* ads;
        // A pointer to the call under test, so one loop can cover every call site.
        void (_ads_manager::*call)();
        const char* shown;
    };
    const Row rows[] = {
        {"all=fill", &_ads_manager::Comp_ad, kInterstitial},
        {"all=fill", &_ads_manager::Fail_ad, kInterstitial},
        {"all=fill", &_ads_manager::Pause_ad, kInterstitial},
        {"all=fill", &_ads_manager::quit_ad, kInterstitial},
        // only completion falls back to the video network
        {"display.interstitial=nofill", &_ads_manager::Comp_ad, kVideo},
        {"display.interstitial=nofill", &_ads_manager::Fail_ad, ""},
        {"display.interstitial=error", &_ads_manager::Pause_ad, ""},
        {"display.interstitial=nofill", &_ads_manager::quit_ad, ""},
        {"display.interstitial=nofill,video.video=nofill", &_ads_manager::Comp_ad, ""},
        // the single shows
        {"display.interstitial=nofill", &_ads_manager::new_ads_ids_fun, kVideo},
        {"all=fill", &_ads_manager::_show_video_Ad, kVideo},
        {"display.interstitial=nofill", &_ads_manager::_show_display_interstitial_Ad, ""},
    };
    for (const Row& row : rows) {
        // Each row needs a fixture of its own, because the fill setting has to be in place when
        // start-up makes its requests.
        AdsFixture f(withAds(row.ads));
        _ads_manager& m = f.startedManager();
        (m.*row.call)();
        EXPECT_EQ(f.fullScreenTitle(), row.shown) << row.ads;
    }
}

TEST(AdsInterstitialTest, AFailedFirstInterstitialMeansNoneForTheRunButVideoStillWorks) {
    AdsFixture f(withAds("display.interstitial=nofill"));
    _ads_manager& m = f.startedManager();
    m.Comp_ad();
    EXPECT_EQ(f.fullScreenTitle(), kVideo);
    f.device->watchFullScreen();
    // Leaves time for the watched video to be loaded again.
    f.advance(10.0);
    // Fail_ad has no fallback to the video network, so an empty title shows that there is still no
    // interstitial.
    m.Fail_ad();
    EXPECT_EQ(f.fullScreenTitle(), "");
    m.Comp_ad();  // "video" has loaded again
    EXPECT_EQ(f.fullScreenTitle(), kVideo);
    // One create line in the whole run: the failed interstitial was not requested again, not even
    // by the later calls.
    EXPECT_EQ(f.logged("create unit test-display-interstitial").size(), 1u);
}

TEST(AdsInterstitialTest, AClosedInterstitialIsReplacedByANewLoadingOne) {
    AdsFixture f;
    _ads_manager& m = f.startedManager();
    m.Fail_ad();
    // Lets the ad come up before it is closed; the frame after the close lets the manager handle
    // the event.
    f.frames(1);
    f.device->closeFullScreen();
    f.frames(1);
    const auto calls = f.logged("interstitial#");
    // The closed ad is destroyed before its successor is created, and the successor starts loading
    // at once.
    EXPECT_THAT(
        std::vector<std::string>(calls.end() - 4, calls.end()),
        ElementsAre("display: interstitial#1 closed", "display: interstitial#1 destroy",
                    "display: interstitial#2 create unit test-display-interstitial-0000000002",
                    "display: interstitial#2 load (empty request)"));
    m.Pause_ad();  // still loading
    EXPECT_EQ(f.fullScreenTitle(), "");
    // Enough for the new interstitial to load, so the same call that showed nothing now shows
    // number 2.
    f.advance(0.6);
    m.Pause_ad();
    EXPECT_EQ(f.fullScreenTitle(), kInterstitial);
    EXPECT_TRUE(f.hasLogged("display: interstitial#2 show"));
}

TEST(AdsRewardedTest, PrefersTheVideoNetworkThenTheDisplayNetworkElseTheNotice) {
    struct Row {
        const char* ads;
        const char* shown;
        bool isNoticeShown;
        // True where the video network served the request, since the display network's loaded
        // video was then not used up.
        bool isDisplayVideoLeftLoaded;
    };
    const Row rows[] = {
        {"all=fill", "video \"rewardedVideo\" (video network)", false, true},
        {"video.rewardedVideo=nofill", "rewarded video (display network)", false, false},
        {"video.rewardedVideo=error", "rewarded video (display network)", false, false},
        {"video.rewardedVideo=nofill,display.rewarded=nofill", "", true, false},
    };
    for (const Row& row : rows) {
        AdsFixture f(withAds(row.ads));
        _ads_manager& m = f.startedManager();
        ASSERT_NE(m.rewarded_panel.get(), nullptr);
        // The panel starts hidden and is opened by the call in each row, whether a video plays or
        // not.
        EXPECT_FALSE(m.rewarded_panel->activeSelf());
        m._show_rewarded_video_display();
        EXPECT_TRUE(m.rewarded_panel->activeInTree()) << row.ads;
        EXPECT_EQ(f.fullScreenTitle(), row.shown) << row.ads;
        const auto& children = m.rewarded_panel->transform().children();
        // Child 1 is read next, so there must be at least two children.
        ASSERT_GT(children.size(), 1u);
        // Pins the order of the panel's children in the template: the notice has to be the second
        // child.
        EXPECT_EQ(children[1]->object().name(), "Notice");
        EXPECT_EQ(children[1]->object().activeSelf(), row.isNoticeShown) << row.ads;
        EXPECT_EQ(m.rewardBasedVideo->isLoaded(), row.isDisplayVideoLeftLoaded) << row.ads;
    }
}

TEST(AdsRewardedTest, AClosedDisplayVideoIsLoadedAgainAndItsRewardArrives) {
    for (const bool isWatched : {true, false}) {
        // With no rewarded video from the video network, the display network's video is the one
        // that plays.
        AdsFixture f(withAds("video.rewardedVideo=nofill"));
        _ads_manager& m = f.startedManager();
        m._show_rewarded_video_display();
        f.frames(1);
        // Both end the video, but watching it through also earns the reward.
        isWatched ? f.device->watchFullScreen() : f.device->closeFullScreen();
        f.frames(1);
        // One request from start-up and one after the close, whether or not the video was watched
        // to its end.
        EXPECT_EQ(f.logged("display: rewarded video load unit").size(), 2u);
        // The reward dispatch closes the panel; a video closed early leaves it up.
        EXPECT_EQ(m.rewarded_panel->activeSelf(), !isWatched);
        f.advance(0.6);
        EXPECT_TRUE(m.rewardBasedVideo->isLoaded());
    }
}

TEST(StoreLinksTest, EveryStoreAddressCanBeOpened) {
    for (const std::string& url :
         {storeDetailsUrl(kAppPackageId), std::string(kDeveloperPageUrl),
          storeDetailsUrl(kZarnelPackageId), storeDetailsUrl(kTovrikPackageId)}) {
        // Uses the platform's own check, so a malformed package id or page address shows up here
        // and not when a player follows the link.
        EXPECT_TRUE(platform::isOpenableUrl(url)) << url;
    }
}

}  // namespace
}  // namespace velmoro
