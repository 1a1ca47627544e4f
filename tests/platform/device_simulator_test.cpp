// The simulated phone: when events reach the game, the full-screen overlay's countdown, focus
// and close button, where banners sit, and how the overlays are painted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/ui/ui_system.h"
#include "platform/overlay_painter.h"
#include "tests/platform/platform_fixture.h"
#include "tests/platform/recording_painter.h"

namespace velmoro::platform {
namespace {

using ::testing::ElementsAre;
using testing::PlatformFixture;

// Handlers run in order of due time, and those due together run in the order they were posted. A
// handler that throws is logged and does not stop the ones behind it. A handler posted during
// delivery waits for the next frame even with no delay, so a handler that posts again cannot keep
// one frame busy forever.
TEST(DeviceEventsTest, DeliversWhatIsDueInOrderAndHoldsTheRest) {
    PlatformFixture f;
    std::vector<std::string> seen;
    // The returned handler copies the text, because the parameter is gone by the time the device
    // calls it. It refers to the list, which must therefore stay alive until the last frame has
    // run.
    const auto note = [&](std::string what) {
        return [&seen, what](engine::World&) { seen.push_back(what); };
    };
    // Posted first but due last, so an order of posting alone would not pass. Together with "late
    // b", which has the same delay, it also shows that ties keep their posting order.
    f.device->post(0.5, note("late a"));
    f.device->post(0.0, [&](engine::World&) {
        seen.push_back("now");
        // Posted while delivering: it waits for the next frame.
        f.device->post(0.0, note("posted while delivering"));
    });
    f.device->post(0.5, note("late b"));
    // Sits between two handlers that are due in the same frame. The next one must still run, and
    // the exception's text must end up in the log.
    f.device->post(0.0, [](engine::World&) { throw std::runtime_error("handler broke"); });
    f.device->post(0.0, note("after the throw"));

    f.frames(1);
    EXPECT_THAT(seen, ElementsAre("now", "after the throw"));
    EXPECT_TRUE(f.hasLogged("error: an event handler failed: handler broke"));
    f.frames(1);
    EXPECT_THAT(seen, ElementsAre("now", "after the throw", "posted while delivering"));
    // Two frames of 1/60 s have run already, so this stops about 0.43 s after the posts, short of
    // the 0.5 s delay. The next 0.1 s goes past it.
    f.advance(0.4);
    EXPECT_EQ(seen.size(), 3u);
    f.advance(0.1);
    EXPECT_THAT(
        seen, ElementsAre("now", "after the throw", "posted while delivering", "late a", "late b"));
}

// A full-screen ad that notes what the device tells it.
struct AdProbe {
    // Counted apart from the closes, since an ad can reach its end and stay on screen, or be
    // closed without reaching it.
    int ends = 0;
    std::vector<bool> closes;  // hasReachedEnd of each close

    // The callbacks hold this probe's address, so the probe must neither move nor go away while
    // the device may still call them.
    DeviceSimulator::FullScreenAd ad(bool isRewarded) {
        return {"test", isRewarded, [this] { ++ends; },
                [this](bool hasReachedEnd) { closes.push_back(hasReachedEnd); }};
    }
};

// Follows one rewarded ad from showing to closing. The focus is lost once and regained once, the
// end is reported once however long the ad stays up, and a second ad is refused while the first is
// showing.
TEST(FullScreenTest, TakesTheFocusUntilClosedAndCountsDownInUnscaledTime) {
    PlatformFixture f;
    AdProbe probe;
    f.world.time().setTimeScale(0.0f);  // a paused game does not stop the ad
    ASSERT_TRUE(f.device->showFullScreen(probe.ad(true)));
    EXPECT_FALSE(f.device->showFullScreen(probe.ad(false)));  // one at a time

    f.frames(1);
    EXPECT_THAT(f.focus->changes, ElementsAre(false));
    EXPECT_FALSE(f.world.hasFocus());
    // Seconds left are not rounded down. After one frame about 4.98 s remain and the text says 5;
    // two seconds later about 2.98 s remain and it says 3.
    EXPECT_EQ(f.device->layout().fullScreen->countdown, "Reward in 5 s");
    f.advance(2.0);
    EXPECT_EQ(f.device->layout().fullScreen->countdown, "Reward in 3 s");
    // One frame, 2.0 s and 2.9 s make about 4.92 s, just before the end at 5 s. The 0.1 s that
    // follows crosses it.
    f.advance(2.9);
    EXPECT_EQ(probe.ends, 0);
    f.advance(0.1);
    EXPECT_EQ(probe.ends, 1);
    EXPECT_EQ(f.device->layout().fullScreen->countdown, "Reward earned - close the ad");
    f.advance(1.0);
    EXPECT_EQ(probe.ends, 1);
    EXPECT_TRUE(probe.closes.empty());  // an ad at its end waits to be closed

    EXPECT_TRUE(f.device->closeFullScreen());
    EXPECT_THAT(probe.closes, ElementsAre(true));
    f.frames(1);
    EXPECT_THAT(f.focus->changes, ElementsAre(false, true));
    EXPECT_TRUE(f.world.hasFocus());
    // With no ad on screen both calls report false instead of failing.
    EXPECT_FALSE(f.device->closeFullScreen());
    EXPECT_FALSE(f.device->watchFullScreen());
}

// Watching reports the end and then a close with true, all inside the call and without waiting for
// frames. Closing after 4.9 s reports a close with false and no end.
TEST(FullScreenTest, WatchRunsToTheEndAndClosesWhileCloseEndsEarly) {
    PlatformFixture f;
    AdProbe watched;
    f.device->showFullScreen(watched.ad(true));
    f.frames(1);
    EXPECT_TRUE(f.device->watchFullScreen());
    EXPECT_EQ(watched.ends, 1);
    EXPECT_THAT(watched.closes, ElementsAre(true));

    AdProbe closed;
    // No frame runs between the first ad's close and this show. The gain of focus must still be
    // reported between the two losses; the changes may not cancel each other out.
    f.device->showFullScreen(closed.ad(false));
    f.advance(4.9);
    EXPECT_TRUE(f.device->closeFullScreen());
    EXPECT_EQ(closed.ends, 0);
    EXPECT_THAT(closed.closes, ElementsAre(false));
    f.frames(1);
    // One loss and one gain per ad, nothing in between.
    EXPECT_THAT(f.focus->changes, ElementsAre(false, true, false, true));
}

// Both the press and the release have to be on the button. The two mixed rows fail if only one of
// the points is checked.
TEST(FullScreenTest, TheCloseButtonTakesAFingerThatGoesDownAndUpOnIt) {
    struct Row {
        const char* gesture;
        engine::Vec2 down;
        engine::Vec2 up;
        bool closes;
    };
    // On an 800 × 600 window the close button is the 56-pixel square 16 pixels in from the
    // top-right corner.
    const engine::Vec2 onButton{800.0f - 44.0f, 600.0f - 44.0f};
    const engine::Vec2 elsewhere{400.0f, 300.0f};
    const Row rows[] = {
        {"a tap on the button", onButton, onButton, true},
        {"down on it, up elsewhere", onButton, elsewhere, false},
        {"down elsewhere, up on it", elsewhere, onButton, false},
        {"a tap elsewhere", elsewhere, elsewhere, false},
    };
    for (const Row& row : rows) {
        PlatformFixture f;
        // Replaces the fixture's 1280 × 720 before the ad is laid out, because the button's place
        // depends on the window's size.
        f.input->setScreenSize({800.0f, 600.0f});
        AdProbe probe;
        f.device->showFullScreen(probe.ad(false));
        f.frames(1);
        // The right edge is 800 - 16 = 784 and the left edge 784 - 56 = 728. The top is 600 - 16 =
        // 584 and the bottom 528, so y grows upwards. The centre is (756, 556), the point the rows
        // tap.
        EXPECT_EQ(f.device->layout().fullScreen->closeButton,
                  (engine::UiRect{{728.0f, 528.0f}, {784.0f, 584.0f}}));
        f.input->pushFingerDown(3, row.down);
        f.frames(1);
        // Lifting a finger carries no position, so this move decides where the release happens.
        // The finger's number ties the three events together, and a frame after each one lets the
        // device see them separately.
        f.input->pushFingerMove(3, row.up);
        f.frames(1);
        f.input->pushFingerUp(3);
        f.frames(1);
        EXPECT_EQ(!f.device->isFullScreenShown(), row.closes) << row.gesture;
        EXPECT_EQ(probe.closes.size(), row.closes ? 1u : 0u) << row.gesture;
    }
}

// The same tap is made twice on the Send button. Under the ad it must have no effect; once the ad
// is closed it sends the message.
TEST(FullScreenTest, TheAdCoversTheShareSheetsButtons) {
    PlatformFixture f;
    f.device->showShareSheet({"title", "subject", "message", "com.whatsapp"});
    AdProbe probe;
    f.device->showFullScreen(probe.ad(false));
    // Read while the ad is up: the layout describes both overlays at once, even though one hides
    // the other.
    const engine::Vec2 send = f.device->layout().shareSheet->sendButton.center();
    f.input->pushFingerDown(1, send);
    f.frames(1);
    f.input->pushFingerUp(1);
    f.frames(1);
    EXPECT_TRUE(f.device->isShareSheetShown());
    // Both took the screen; the focus comes back only when both are gone.
    f.device->closeFullScreen();
    f.frames(1);
    EXPECT_THAT(f.focus->changes, ElementsAre(false));
    f.input->pushFingerDown(1, send);
    f.frames(1);
    f.input->pushFingerUp(1);
    f.frames(1);
    EXPECT_FALSE(f.device->isShareSheetShown());
    EXPECT_THAT(f.focus->changes, ElementsAre(false, true));
    EXPECT_TRUE(f.hasLogged("share: sent to com.whatsapp: message"));
}

// The origin is the bottom-left corner and y grows upwards. A 320 × 50 banner at the top of 1280 ×
// 720 starts at x = (1280 - 320) / 2 = 480 and y = 720 - 50 = 670. A 728 × 90 one in the centre
// starts at (276, 315).
TEST(BannerLayoutTest, SizesSitAtTheirAnchors) {
    struct Row {
        AdSize size;
        AdPosition position;
        // Given per row because the smart banner depends on it: the rows expect heights of 32, 50
        // and 90 for screens 400, 720 and 1080 high.
        engine::Vec2 screen;
        engine::UiRect expected;
    };
    const engine::Vec2 hd{1280.0f, 720.0f};
    const Row rows[] = {
        // the game's banner: standard, centred at the top
        {AdSize::Banner, AdPosition::Top, hd, {{480, 670}, {800, 720}}},
        {AdSize::Banner, AdPosition::BottomRight, hd, {{960, 0}, {1280, 50}}},
        {AdSize::MediumRectangle, AdPosition::TopRight, hd, {{980, 470}, {1280, 720}}},
        {AdSize::IabBanner, AdPosition::BottomLeft, hd, {{0, 0}, {468, 60}}},
        {AdSize::Leaderboard, AdPosition::Center, hd, {{276, 315}, {1004, 405}}},
        {AdSize::Banner, AdPosition::TopLeft, hd, {{0, 670}, {320, 720}}},
        {AdSize::Banner, AdPosition::Bottom, hd, {{480, 0}, {800, 50}}},
        // the smart banner spans the width; its height follows the screen's
        {AdSize::SmartBanner, AdPosition::Top, {640, 400}, {{0, 368}, {640, 400}}},
        {AdSize::SmartBanner, AdPosition::Top, hd, {{0, 670}, {1280, 720}}},
        {AdSize::SmartBanner, AdPosition::BottomRight, {1920, 1080}, {{0, 0}, {1920, 90}}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(bannerRect(row.size, row.position, row.screen), row.expected)
            << static_cast<int>(row.size) << " at " << static_cast<int>(row.position);
    }
}

// What is painted later covers what was painted before, so the order of the recorded calls stands
// for the stacking on screen.
TEST(OverlayPaintTest, BannersUnderTheShareSheetUnderTheAd) {
    ScreenLayout screen;
    screen.screen = {1280.0f, 720.0f};
    screen.banners.push_back(
        {"banner#1", bannerRect(AdSize::Banner, AdPosition::Top, screen.screen)});
    screen.shareSheet = ShareSheetLayout{
        "Share your high score", "Velmoro", "line one\nline two", "com.whatsapp", {}, {}, {}};
    screen.fullScreen = FullScreenLayout{"interstitial", "Ad ends in 3 s", false, {}};
    std::vector<std::string> calls;
    testing::RecordingPainter painter(calls);
    paintScreen(painter, screen);

    // Matches whole entries, so "text:TEST AD" finds the ad's own label and not the banner's
    // longer one. A missing entry fails here by name, not just as a wrong order.
    const auto at = [&](const std::string& call) {
        const auto it = std::find(calls.begin(), calls.end(), call);
        EXPECT_NE(it, calls.end()) << call;
        return it - calls.begin();
    };
    EXPECT_EQ(calls.front(), "begin");
    EXPECT_EQ(calls.back(), "end");
    EXPECT_LT(at("text:TEST AD  banner#1  320x50"), at("text:Share your high score"));
    // A message with a line break reaches the painter as separate texts, one per line.
    EXPECT_LT(at("text:line one"), at("text:line two"));
    EXPECT_LT(at("text:Send"), at("text:TEST AD"));
    EXPECT_LT(at("text:interstitial"), at("text:Ad ends in 3 s"));
    EXPECT_LT(at("text:Ad ends in 3 s"), at("text:X"));
}

// The overlays have no painter of their own here. They use the one given to the UiSystem, in a
// second begin and end pair after the widgets' frame, and add no pair when there is nothing to
// show.
TEST(OverlayPaintTest, PaintsWithTheWidgetsPainterAfterTheWidgets) {
    // Declared before the fixture because the painter inside the world keeps a reference to it and
    // must not outlive it.
    std::vector<std::string> calls;
    PlatformFixture f({}, [&](engine::World& world) {
        world.addSubsystem(std::make_unique<engine::UiSystem>(
            std::make_unique<testing::RecordingPainter>(calls), std::filesystem::path()));
    });
    f.frames(1);
    // Nothing on the simulated screen: only the widgets' frame.
    EXPECT_THAT(calls, ElementsAre("begin", "end"));

    f.services->displayAds().initialize("app");
    auto banner = f.services->displayAds().createBanner("unit", AdSize::Banner, AdPosition::Top);
    banner->loadAd({});
    f.advance(1.0);
    // Drops what was painted while the banner loaded, so that the list holds exactly one frame.
    calls.clear();
    f.frames(1);
    EXPECT_THAT(calls, ElementsAre("begin", "end", "begin", "rect",
                                   "text:TEST AD  banner#1  320x50", "end"));
}

}  // namespace
}  // namespace velmoro::platform
