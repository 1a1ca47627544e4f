// DeviceSimulator: the desktop's stand-in for the phone around the game. It keeps the clock the
// simulated services wait on, delivers their events to the game at one point of the frame,
// holds the screen they draw their test overlays on (banners, full-screen ads, the share
// sheet), takes the focus from the game while an overlay covers it, and logs everything the
// services were asked and answered.
//
// The delivery point is PlatformServices::input, in the world's input phase: after the
// InputSystem (the overlay buttons read this frame's touches) and before any component's
// update. There, in order: the overlay buttons act on the touches (and on Escape / pad B, which
// close the ad or the share sheet, and Enter / pad A, which send the sheet), the shown full-screen
// ad's countdown advances by the frame's unscaled time, then every event that is due is delivered,
// in the order it was posted. Events posted while delivering wait for the next frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "engine/ui/ui_rect.h"
#include "platform/display_ad_network.h"

namespace velmoro::engine {
class World;
class Painter2D;
}  // namespace velmoro::engine

namespace velmoro::platform {

// A banner as the screen shows it: the display network keeps it up to date.
struct BannerStrip {
    std::string label;  // "banner#2"
    AdSize size = AdSize::Banner;
    AdPosition position = AdPosition::Top;
    bool isLoaded = false;
    bool isVisible = true;
    bool isDestroyed = false;
};

// What the screen shows this frame, in pixels (origin bottom left, y up), drawn from the top
// down: the full-screen ad over the share sheet over the banners.
struct BannerLayout {
    std::string label;
    engine::UiRect rect;
};
struct FullScreenLayout {
    std::string title;
    std::string countdown;  // "Reward in 3 s", "Ad ends in 2 s", and at the end what to do
    bool hasReachedEnd = false;
    engine::UiRect closeButton;
};
struct ShareSheetLayout {
    std::string title;
    std::string subject;
    std::string message;
    std::string targetPackage;
    engine::UiRect sheet;
    engine::UiRect sendButton;
    engine::UiRect cancelButton;
};
struct ScreenLayout {
    engine::Vec2 screen{0.0f};
    std::vector<BannerLayout> banners;  // loaded, visible and not destroyed, oldest first
    std::optional<ShareSheetLayout> shareSheet;
    std::optional<FullScreenLayout> fullScreen;
};

// Where a banner of this size sits at this anchor on a screen of this size (1 dp = 1 pixel).
engine::UiRect bannerRect(AdSize size, AdPosition position, engine::Vec2 screen);

class DeviceSimulator {
  public:
    struct Settings {
        float fullScreenSeconds = 5.0f;  // how long a full-screen test ad runs (unscaled s)
        engine::Vec2 screenSize{1280.0f, 720.0f};  // until the InputSystem reports a size
    };

    // A full-screen ad handed to the screen by a network. The callbacks run on the device's
    // side (from the countdown, a click or a script) and only post the network's events.
    struct FullScreenAd {
        std::string title;
        bool isRewarded = false;
        std::function<void()> onEnd;                      // it has run to its end
        std::function<void(bool hasReachedEnd)> onClose;  // it is gone from the screen
    };

    struct ShareSheet {
        std::string title;
        std::string subject;
        std::string message;
        std::string targetPackage;
    };

    using Event = std::function<void(engine::World&)>;

    explicit DeviceSimulator(Settings settings);

    // --- The log ---------------------------------------------------------------------------------
    void record(std::string entry) { log_.push_back(std::move(entry)); }
    // Every call and event, oldest first: "display: interstitial#1 loaded", "focus lost", ...
    const std::vector<std::string>& log() const { return log_; }

    // --- Events ----------------------------------------------------------------------------------
    // Delivers the event at the first delivery point at least delaySeconds of unscaled time
    // from now. An event that throws is logged as an error and the rest still run.
    void post(double delaySeconds, Event event);

    // --- Full-screen ads -----------------------------------------------------------------------
    bool isFullScreenShown() const { return fullScreen_.has_value(); }
    // Puts the ad on screen; false (nothing shown) while another one is there.
    bool showFullScreen(FullScreenAd ad);
    // Runs the shown ad to its end at once and closes it, as a player who watches it all;
    // false when none is shown.
    bool watchFullScreen();
    // Closes the shown ad now (early or at its end); false when none is shown.
    bool closeFullScreen();

    // --- The share sheet -----------------------------------------------------------------------
    bool isShareSheetShown() const { return shareSheet_.has_value(); }
    // False (nothing shown) while another one is there.
    bool showShareSheet(ShareSheet sheet);
    // The player sends the message or dismisses the sheet; false when none is shown.
    bool finishShare(bool isSent);

    // --- Banners -------------------------------------------------------------------------------
    // The screen shows the banner while it is loaded, visible and not destroyed.
    void addBanner(std::weak_ptr<const BannerStrip> banner);

    // --- The screen ----------------------------------------------------------------------------
    ScreenLayout layout() const;
    engine::Vec2 screenSize() const { return screen_; }

    // --- The frame (PlatformServices) ------------------------------------------------------------
    void deliver(engine::World& world);
    // Delivers at once what is due by now: a script line that closes an overlay does, so that
    // the game has its focus back for the script's next line in the same frame.
    void deliverDue(engine::World& world);
    // Paints the overlays in a painter frame of their own; nothing when none is on screen.
    void draw(engine::Painter2D& painter) const;

  private:
    enum class Control { CloseAd, SendShare, CancelShare };
    struct ShownAd {
        FullScreenAd ad;
        float elapsed = 0.0f;
        bool hasReachedEnd = false;
    };
    struct Pending {
        double due;
        std::uint64_t order;
        Event event;
    };
    struct Press {
        int fingerId;
        Control control;
    };

    void takeScreen();
    void releaseScreen();
    void reachEnd();
    void handleTouches(engine::World& world);
    std::optional<Control> controlAt(engine::Vec2 point) const;
    void activate(Control control);

    Settings settings_;
    engine::Vec2 screen_;
    std::vector<std::string> log_;
    std::vector<Pending> pending_;
    std::uint64_t nextOrder_ = 0;
    double now_ = 0.0;  // unscaled seconds the device has run
    std::optional<ShownAd> fullScreen_;
    std::optional<ShareSheet> shareSheet_;
    std::vector<std::weak_ptr<const BannerStrip>> banners_;
    int screenTakers_ = 0;
    std::optional<Press> press_;
    bool areKeysArmed_ = true;  // false until the first input phase after an overlay came up
};

}  // namespace velmoro::platform
