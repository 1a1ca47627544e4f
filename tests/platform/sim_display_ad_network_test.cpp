// The simulated display-ad network: load timing and outcomes per kind, full-screen shows and
// rewards, banners on the screen, and the calls it refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "tests/platform/platform_fixture.h"

namespace velmoro::platform {
namespace {

using ::testing::ElementsAre;
using testing::PlatformFixture;
using testing::withAds;

// Writes down the events of one ad as "loaded", "failed:No fill", "opening", ...
struct EventLog {
    // Ties the subscriptions to this object's life: handlers are no longer called once the token
    // is gone. Its value is not used. The handlers also keep this object's address, so it must
    // stay where it is while it watches.
    std::shared_ptr<char> token = std::make_shared<char>();
    std::vector<std::string> seen;

    void watch(AdEvents& ad) {
        ad.onAdLoaded.subscribe(token, [this] { seen.push_back("loaded"); });
        ad.onAdFailedToLoad.subscribe(token, [this](const AdFailedToLoadEventArgs& a) {
            seen.push_back("failed:" + a.message);
        });
        ad.onAdOpening.subscribe(token, [this] { seen.push_back("opening"); });
        ad.onAdClosed.subscribe(token, [this] { seen.push_back("closed"); });
    }
    void watch(RewardBasedVideoAd& ad) {
        // The cast selects the overload for the common events. Without it the call would pick this
        // same function again and never end.
        watch(static_cast<AdEvents&>(ad));
        ad.onAdStarted.subscribe(token, [this] { seen.push_back("started"); });
        ad.onAdRewarded.subscribe(token, [this](const Reward&) { seen.push_back("rewarded"); });
    }
};

// The text an EventLog records for the outcome, so that expected and seen events can be compared
// directly.
std::string expectedLoad(FillOutcome outcome) {
    switch (outcome) {
        case FillOutcome::Fill:
            return "loaded";
        case FillOutcome::NoFill:
            return "failed:No fill";
        case FillOutcome::Error:
            return "failed:Internal error";
    }
    // Not reached for the three outcomes; it gives the function a result on every path.
    return "";
}

// Each kind of ad can have its own outcome, and a later option may set one kind apart from the
// rest. All three kinds load at the same moment, so a mix-up between them shows.
TEST(SimDisplayAdsTest, EachKindAnswersWithItsOutcomeAfterTheLatency) {
    const char* rows[] = {
        "all=fill",
        "display=nofill",
        "display=error",
        // one kind differs from the others
        "display.banner=nofill",
        "display.interstitial=error",
        "display.rewarded=nofill,display.banner=error",
    };
    for (const char* ads : rows) {
        PlatformFixture f(withAds(ads));
        // The expected outcomes come from the same parser that configures the fixture. The test
        // checks that the network follows the options, not how they are parsed.
        const AdOutcomes outcomes = parseAdsOption(ads);
        DisplayAdNetwork& display = f.services->displayAds();
        display.initialize("app");
        auto banner = display.createBanner("banner-unit", AdSize::Banner, AdPosition::Top);
        auto interstitial = display.createInterstitial("interstitial-unit");
        EventLog bannerEvents, interstitialEvents, rewardedEvents;
        bannerEvents.watch(*banner);
        interstitialEvents.watch(*interstitial);
        rewardedEvents.watch(display.rewardBasedVideo());
        banner->loadAd({});
        interstitial->loadAd({});
        display.rewardBasedVideo().loadAd({}, "rewarded-unit");

        // Brackets the latency: no answer after 0.45 s, and all answers by about 0.55 s.
        f.advance(0.45);
        EXPECT_TRUE(bannerEvents.seen.empty() && interstitialEvents.seen.empty() &&
                    rewardedEvents.seen.empty())
            << ads << ": answered before the latency";
        EXPECT_FALSE(interstitial->isLoaded());
        f.advance(0.1);
        // Exactly one entry is allowed, so a second answer or an extra event fails as well.
        EXPECT_THAT(bannerEvents.seen, ElementsAre(expectedLoad(outcomes.banner))) << ads;
        EXPECT_THAT(interstitialEvents.seen, ElementsAre(expectedLoad(outcomes.interstitial)))
            << ads;
        EXPECT_THAT(rewardedEvents.seen, ElementsAre(expectedLoad(outcomes.rewarded))) << ads;
        EXPECT_EQ(interstitial->isLoaded(), outcomes.interstitial == FillOutcome::Fill) << ads;
        EXPECT_EQ(display.rewardBasedVideo().isLoaded(), outcomes.rewarded == FillOutcome::Fill);
        // Only a loaded banner is on screen.
        EXPECT_EQ(f.device->layout().banners.size(),
                  outcomes.banner == FillOutcome::Fill ? 1u : 0u);
    }
}

// The reward comes before the closed event and depends on reaching the end, not on how the ad is
// ended: waiting and "ad watch" give the same four events.
TEST(SimDisplayAdsTest, ARewardedVideoPaysOnlyWhenWatchedToItsEnd) {
    struct Row {
        const char* how;
        std::function<void(PlatformFixture&)> end;
        std::vector<std::string> events;
    };
    const Row rows[] = {
        {"watched for 5 s, then closed",
         [](PlatformFixture& f) {
             f.advance(5.0);
             f.device->closeFullScreen();
             f.frames(1);
         },
         {"opening", "started", "rewarded", "closed"}},
        {"ad watch",
         [](PlatformFixture& f) {
             f.device->watchFullScreen();
             f.frames(1);
         },
         {"opening", "started", "rewarded", "closed"}},
        {"closed after 4.9 s",
         [](PlatformFixture& f) {
             // With the frame run before this, about 4.92 s have passed, just under the 5 s that
             // earn the reward.
             f.advance(4.9);
             f.device->closeFullScreen();
             f.frames(1);
         },
         {"opening", "started", "closed"}},
    };
    for (const Row& row : rows) {
        PlatformFixture f;
        RewardBasedVideoAd& video = f.services->displayAds().rewardBasedVideo();
        f.services->displayAds().initialize("app");
        video.loadAd({}, "unit");
        f.advance(1.0);
        EventLog events;
        // Subscribed after loading has finished, so the lists start with "opening" and contain no
        // "loaded".
        events.watch(video);
        video.show();
        // Showing uses up the loaded video at once, before a frame has run.
        EXPECT_FALSE(video.isLoaded()) << row.how;
        f.frames(1);
        row.end(f);
        EXPECT_EQ(events.seen, row.events) << row.how;
        // Shown once, it has to be loaded again.
        EXPECT_FALSE(video.isLoaded()) << row.how;
        EXPECT_THAT(f.focus->changes, ElementsAre(false, true)) << row.how;
    }
}

// A show that cannot happen is not an error: it does nothing, or only logs the reason.
TEST(SimDisplayAdsTest, ShowsNothingUnlessLoadedAndTheScreenIsFree) {
    PlatformFixture f;
    DisplayAdNetwork& display = f.services->displayAds();
    display.initialize("app");
    auto first = display.createInterstitial("unit");
    // The second interstitial made in this fixture, which is why the log calls it interstitial#2.
    auto second = display.createInterstitial("unit");
    first->show();  // not loaded yet
    EXPECT_FALSE(f.device->isFullScreenShown());
    first->loadAd({});
    second->loadAd({});
    f.advance(1.0);
    first->show();
    second->show();  // the screen is taken
    // A refused show does not use up the load. The same ad can be shown later without loading it
    // again, as the end of the test does.
    EXPECT_TRUE(second->isLoaded());
    EXPECT_TRUE(f.hasLogged("display: interstitial#2 show: another full-screen ad is on screen"));
    // Frees the screen immediately; the next show succeeds without a frame in between.
    f.device->closeFullScreen();
    second->show();
    EXPECT_TRUE(f.device->isFullScreenShown());
}

// The rows share one network and depend on their order: the first ones need it not yet started,
// and later ones reuse objects that earlier ones destroyed. A new row has to go where its state
// fits.
TEST(SimDisplayAdsTest, RefusesCallsARealNetworkRefuses) {
    PlatformFixture f;
    DisplayAdNetwork& display = f.services->displayAds();
    // Kept outside the table so that the rows after the one that destroys the ad can go on calling
    // it.
    std::unique_ptr<InterstitialAd> destroyed;
    std::unique_ptr<BannerView> destroyedBanner;
    const std::pair<const char*, std::function<void()>> rows[] = {
        {"an interstitial before start-up", [&] { display.createInterstitial("unit"); }},
        {"a banner before start-up",
         [&] { display.createBanner("unit", AdSize::Banner, AdPosition::Top); }},
        {"a rewarded load before start-up", [&] { display.rewardBasedVideo().loadAd({}, "unit"); }},
        {"an empty app id", [&] { display.initialize(""); }},
        {"an empty interstitial unit",
         [&] {
             // The network starts here. The rows above must stay above, and the rows below rely on
             // it to get past the start-up check.
             display.initialize("app");
             display.createInterstitial("");
         }},
        {"an empty banner unit",
         [&] { display.createBanner("", AdSize::Banner, AdPosition::Top); }},
        {"an empty rewarded unit", [&] { display.rewardBasedVideo().loadAd({}, ""); }},
        {"loading a destroyed interstitial",
         [&] {
             destroyed = display.createInterstitial("unit");
             // Destroying ends the ad but not the C++ object, which the pointer still owns. That
             // is how it can refuse the calls that follow.
             destroyed->destroy();
             destroyed->loadAd({});
         }},
        {"showing it", [&] { destroyed->show(); }},
        {"destroying it twice", [&] { destroyed->destroy(); }},
        {"hiding a destroyed banner",
         [&] {
             destroyedBanner = display.createBanner("unit", AdSize::Banner, AdPosition::Top);
             destroyedBanner->destroy();
             destroyedBanner->hide();
         }},
        {"moving it", [&] { destroyedBanner->setPosition(AdPosition::Bottom); }},
        {"showing it", [&] { destroyedBanner->show(); }},
    };
    for (const auto& [what, call] : rows) EXPECT_THROW(call(), AdNetworkError) << what;
    // Asking whether a destroyed interstitial is loaded is harmless.
    EXPECT_FALSE(destroyed->isLoaded());
}

// Covers three ways an ad and its listeners can part: the ad is released while loading, replaced
// from inside its own event, or outlives its subscriber.
TEST(SimDisplayAdsTest, AnAdTheGameLetsGoOfRaisesNothing) {
    PlatformFixture f;
    DisplayAdNetwork& display = f.services->displayAds();
    display.initialize("app");
    EventLog events;
    auto dropped = display.createInterstitial("unit");
    events.watch(*dropped);
    dropped->loadAd({});
    // The answer to the load is still on its way. When its time comes it must find the ad gone and
    // raise nothing.
    dropped.reset();
    f.advance(1.0);
    EXPECT_TRUE(events.seen.empty());

    // A closed handler that replaces the very ad it handles, as the ad manager does.
    std::unique_ptr<InterstitialAd> current = display.createInterstitial("unit");
    int closes = 0;
    const auto token = std::make_shared<char>();
    // The assignment destroys the ad whose event is being raised. The event must survive that and
    // still reach the second handler, which is why two closes are expected below.
    current->onAdClosed.subscribe(token, [&] {
        ++closes;
        current = display.createInterstitial("unit");
    });
    current->onAdClosed.subscribe(token, [&] { ++closes; });
    current->loadAd({});
    f.advance(1.0);
    current->show();
    f.device->closeFullScreen();
    f.frames(1);
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(current->isLoaded());  // the new one

    // Subscribers that have gone are not called.
    auto other = display.createInterstitial("unit");
    auto gone = std::make_shared<char>();
    bool isCalled = false;
    other->onAdLoaded.subscribe(gone, [&] { isCalled = true; });
    // Removes the last owner of the token. The subscription itself must not keep it alive, or the
    // handler would still be called.
    gone.reset();
    other->loadAd({});
    f.advance(1.0);
    EXPECT_FALSE(isCalled);
}

// A banner is on screen only while it is loaded, not hidden and not destroyed.
TEST(SimDisplayAdsTest, BannersShowWhileLoadedAndVisible) {
    PlatformFixture f;
    DisplayAdNetwork& display = f.services->displayAds();
    display.initialize("app");
    auto banner = display.createBanner("unit", AdSize::Banner, AdPosition::Top);
    banner->loadAd({});
    EXPECT_TRUE(f.device->layout().banners.empty());  // loading
    f.advance(1.0);
    // Asks for the layout anew at each use. No frame runs between the calls below, so hiding,
    // showing and destroying must take effect at once.
    const auto shown = [&] { return f.device->layout().banners; };
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].rect, bannerRect(AdSize::Banner, AdPosition::Top, f.device->screenSize()));
    banner->hide();
    EXPECT_TRUE(shown().empty());
    // Moved while hidden: the new place has to be kept and used when the banner is shown again,
    // without another load.
    banner->setPosition(AdPosition::TopRight);
    banner->show();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].rect,
              bannerRect(AdSize::Banner, AdPosition::TopRight, f.device->screenSize()));
    banner->destroy();
    EXPECT_TRUE(shown().empty());
}

}  // namespace
}  // namespace velmoro::platform
