// The simulated video-ad network: placements loading after start-up, how shows end, the
// listener's calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/platform/platform_fixture.h"

namespace velmoro::platform {
namespace {

using ::testing::ElementsAre;
using testing::PlatformFixture;
using testing::withAds;

// Writes down the listener's calls as "ready video", "error ...", "start video",
// "finish video finished".
struct ListenerLog {
    // The callbacks below capture this log's bare address, so the token, which is made and dropped
    // with the log, is what tells the network whether that address may still be used.
    std::shared_ptr<char> token = std::make_shared<char>();
    std::vector<std::string> seen;

    VideoAdsListener listener() {
        VideoAdsListener l;
        // After this the log has to stay where it is: a moved or copied log would leave the
        // callbacks writing to the old address.
        l.owner = token;
        l.onReady = [this](const std::string& id) { seen.push_back("ready " + id); };
        l.onError = [this](const std::string& message) { seen.push_back("error " + message); };
        l.onStart = [this](const std::string& id) { seen.push_back("start " + id); };
        l.onFinish = [this](const std::string& id, ShowResult result) {
            // Indexed by the value of ShowResult, so the order has to follow the enum: value 2 is
            // written as "finished".
            const char* names[] = {"failed", "skipped", "finished"};
            seen.push_back("finish " + id + " " + names[static_cast<int>(result)]);
        };
        return l;
    }
};

// The simulated platform with a listener on the video network.
struct VideoFixture : PlatformFixture {
    explicit VideoFixture(SimulatorConfig config = {})
        : PlatformFixture(std::move(config)), video(services->videoAds()) {
        // Runs after the members are built, so the log already has its token, and before any test
        // initializes the network, so no early call is missed.
        video.addListener(log.listener());
    }

    VideoAdNetwork& video;
    ListenerLog log;
};

TEST(SimVideoAdsTest, PlacementsLoadAfterStartUpWithTheirOutcome) {
    struct Row {
        const char* ads;
        bool isVideoReady;
        bool isRewardedReady;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        {"all=fill", true, true, {"ready video", "ready rewardedVideo"}},
        // no fill: not ready, and no call
        {"video.video=nofill", false, true, {"ready rewardedVideo"}},
        {"video=error",
         false,
         false,
         {"error placement 'video' failed to load: internal error",
          "error placement 'rewardedVideo' failed to load: internal error"}},
        // the display network's outcomes are its own
        {"display=nofill", true, true, {"ready video", "ready rewardedVideo"}},
    };
    for (const Row& row : rows) {
        // A new platform for each row, so that neither the clock, the loaded placements nor the
        // listener carries over.
        VideoFixture f(withAds(row.ads));
        VideoAdNetwork& video = f.video;
        ListenerLog& log = f.log;
        EXPECT_FALSE(video.isReady("video")) << "before start-up";
        video.initialize("1234567");
        // The two steps bracket the load time: nothing may have been reported at 0.45 s, and every
        // outcome has to be in by 0.55 s.
        f.advance(0.45);
        EXPECT_TRUE(log.seen.empty()) << row.ads;
        f.advance(0.1);
        EXPECT_EQ(video.isReady("video"), row.isVideoReady) << row.ads;
        EXPECT_EQ(video.isReady(), row.isVideoReady) << row.ads << ": the default is video";
        EXPECT_EQ(video.isReady("rewardedVideo"), row.isRewardedReady) << row.ads;
        // Comparing the whole list also checks the order and that there are no extra calls, which
        // is how the silence of a no-fill is proved.
        EXPECT_EQ(log.seen, row.calls) << row.ads;
    }
}

TEST(SimVideoAdsTest, AShowFinishesSkipsOrFails) {
    struct Row {
        const char* how;
        const char* placement;
        bool isWatched;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        {"watched to its end",
         "rewardedVideo",
         true,
         {"start rewardedVideo", "finish rewardedVideo finished"}},
        {"closed early", "video", false, {"start video", "finish video skipped"}},
        {"a placement the network has not",
         "bonus",
         false,
         {"error cannot show placement 'bonus': there is no such placement",
          "finish bonus failed"}},
    };
    for (const Row& row : rows) {
        VideoFixture f;
        VideoAdNetwork& video = f.video;
        ListenerLog& log = f.log;
        video.initialize("1234567");
        f.advance(1.0);
        // Drops the "ready" calls of the start-up, leaving only what the show causes.
        log.seen.clear();
        video.show(row.placement);
        f.frames(1);
        // The unknown placement never takes the screen, so its row goes straight to the
        // comparison. A known one that failed to open would be caught there by its missing "start"
        // call.
        if (f.device->isFullScreenShown()) {
            EXPECT_FALSE(video.isReady(row.placement)) << row.how << ": ready while shown";
            // Both rows close the ad with the same call, so only the time on screen decides the
            // result: after 5 s it counts as finished, after 1 s as skipped.
            f.advance(row.isWatched ? 5.0 : 1.0);
            f.device->closeFullScreen();
            f.frames(1);
        }
        EXPECT_EQ(log.seen, row.calls) << row.how;
    }
}

TEST(SimVideoAdsTest, AShownPlacementLoadsAgainByItself) {
    PlatformFixture f;
    VideoAdNetwork& video = f.services->videoAds();
    video.initialize("1234567");
    f.advance(1.0);
    video.show("rewardedVideo");
    f.device->watchFullScreen();
    f.frames(1);
    EXPECT_FALSE(video.isReady("rewardedVideo"));
    video.load("rewardedVideo");  // already loading: nothing more
    EXPECT_TRUE(f.hasLogged("video: load rewardedVideo: nothing to do"));
    // Longer than the load time bracketed in the first test, counted from the reload that the end
    // of the show began.
    f.advance(0.6);
    EXPECT_TRUE(video.isReady("rewardedVideo"));
}

TEST(SimVideoAdsTest, ShowsFailBeforeStartUpAndWhileTheScreenIsTaken) {
    VideoFixture f;
    VideoAdNetwork& video = f.video;
    ListenerLog& log = f.log;
    video.show("video");
    f.frames(1);
    EXPECT_THAT(log.seen, ElementsAre("error cannot show placement 'video': the network has not "
                                      "been initialized",
                                      "finish video failed"));
    // The refused start leaves the network usable: the next call, with an id, succeeds.
    EXPECT_THROW(video.initialize(""), AdNetworkError);
    video.initialize("1234567");
    f.advance(1.0);
    video.show("video");
    // Cleared after the show, yet "start video" is still expected below: the start is reported in
    // a later frame, not from inside show().
    log.seen.clear();
    video.show("rewardedVideo");
    f.frames(1);
    EXPECT_THAT(log.seen, ElementsAre("start video",
                                      "error cannot show placement 'rewardedVideo': another "
                                      "full-screen ad is on screen",
                                      "finish rewardedVideo failed"));
    // A refused show does not use up the loaded ad.
    EXPECT_TRUE(video.isReady("rewardedVideo"));
}

TEST(SimVideoAdsTest, AListenerWhoseOwnerHasGoneIsNotCalled) {
    PlatformFixture f;
    VideoAdNetwork& video = f.services->videoAds();
    // Calling the one that has gone would write into freed memory.
    auto gone = std::make_unique<ListenerLog>();
    ListenerLog stays;
    video.addListener(gone->listener());
    // Added second, so the test also shows that a listener that has gone does not keep later ones
    // from being called.
    video.addListener(stays.listener());
    video.initialize("1234567");
    // Dropped while the loads are still under way, so their calls come due only after the owner
    // has gone.
    gone.reset();
    f.advance(1.0);
    EXPECT_THAT(stays.seen, ElementsAre("ready video", "ready rewardedVideo"));
}

}  // namespace
}  // namespace velmoro::platform
