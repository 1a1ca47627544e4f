// The simulated phone: event delivery, the overlays' layout and buttons, focus.
#include "platform/device_simulator.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "platform/overlay_painter.h"

namespace velmoro::platform {
namespace {

// Stands in for the phone: holds banners, at most one full-screen ad and one share sheet, and a
// queue of timed events. deliver drives a frame, moving the clock, letting touches and keys act on
// the overlays, running the ad's countdown and then handing due events to the world. Showing or
// closing an overlay posts focus changes into that same queue, so the game hears of them at
// delivery and not in the middle of the call. Hit tests and painting both work from a fresh
// layout(), which keeps a button's touch area and its picture in the same place.
constexpr float kCloseButtonSize = 56.0f;
constexpr float kCloseButtonMargin = 16.0f;
constexpr float kShareSheetHeight = 300.0f;
constexpr engine::Vec2 kShareButtonSize{160.0f, 48.0f};
constexpr float kShareButtonMargin = 24.0f;

engine::Vec2 bannerSize(AdSize size, engine::Vec2 screen) {
    switch (size) {
        case AdSize::Banner:
            return {320.0f, 50.0f};
        case AdSize::MediumRectangle:
            return {300.0f, 250.0f};
        case AdSize::IabBanner:
            return {468.0f, 60.0f};
        case AdSize::Leaderboard:
            return {728.0f, 90.0f};
        case AdSize::SmartBanner:
            break;
    }
    // Reached by the smart banner, which spans the screen and takes its height from the screen's:
    // 400 gives 32, 720 gives 50 and 721 gives 90.
    const float height = screen.y <= 400.0f ? 32.0f : screen.y <= 720.0f ? 50.0f : 90.0f;
    return {screen.x, height};
}

std::string countdownText(const FullScreenLayout& shown, bool isRewarded, float remaining) {
    if (shown.hasReachedEnd)
        return isRewarded ? "Reward earned - close the ad" : "Ad over - close it";
    // Rounded up, so 2.1 s left reads as 3 and the text does not show 0 while time remains. The
    // clamp keeps an overshoot from giving a negative count.
    const int seconds = static_cast<int>(std::ceil(std::max(0.0f, remaining)));
    return isRewarded ? fmt::format("Reward in {} s", seconds)
                      : fmt::format("Ad ends in {} s", seconds);
}

}  // namespace

engine::UiRect bannerRect(AdSize size, AdPosition position, engine::Vec2 screen) {
    const engine::Vec2 s = bannerSize(size, screen);
    const float left = 0.0f;
    const float centerX = (screen.x - s.x) * 0.5f;
    const float right = screen.x - s.x;
    const float bottom = 0.0f;
    const float centerY = (screen.y - s.y) * 0.5f;
    // With y pointing up, the origin is the banner's lower left corner. A 320 by 50 banner at Top
    // on a 1280 by 720 screen starts at (480, 670).
    const float top = screen.y - s.y;
    engine::Vec2 origin{centerX, top};
    switch (position) {
        case AdPosition::Top:
            origin = {centerX, top};
            break;
        case AdPosition::Bottom:
            origin = {centerX, bottom};
            break;
        case AdPosition::TopLeft:
            origin = {left, top};
            break;
        case AdPosition::TopRight:
            origin = {right, top};
            break;
        case AdPosition::BottomLeft:
            origin = {left, bottom};
            break;
        case AdPosition::BottomRight:
            origin = {right, bottom};
            break;
        case AdPosition::Center:
            origin = {centerX, centerY};
            break;
    }
    return engine::UiRect::fromSize(origin, s);
}

DeviceSimulator::DeviceSimulator(Settings settings)
    : settings_(settings), screen_(settings.screenSize) {}

void DeviceSimulator::post(double delaySeconds, Event event) {
    // A negative delay counts as none. The running order number separates events that fall due at
    // the same moment.
    pending_.push_back(Pending{now_ + std::max(0.0, delaySeconds), nextOrder_++, std::move(event)});
}

// --- Overlays ------------------------------------------------------------------------------

void DeviceSimulator::takeScreen() {
    // Counts the overlays that cover the game, and posts the loss of focus for the first one
    // alone. An ad shown over the share sheet raises the count from 1 to 2 and posts nothing.
    if (screenTakers_++ > 0) return;
    post(0.0, [this](engine::World& world) {
        record("focus lost");
        world.notifyFocus(false);
    });
}

void DeviceSimulator::releaseScreen() {
    // Each call must pair with one takeScreen. Closing an ad while the sheet is still up leaves
    // the count at 1, so the game stays without focus until the sheet goes too.
    if (--screenTakers_ > 0) return;
    post(0.0, [this](engine::World& world) {
        record("focus gained");
        world.notifyFocus(true);
    });
}

bool DeviceSimulator::showFullScreen(FullScreenAd ad) {
    if (fullScreen_) return false;
    record(fmt::format("screen: full-screen ad shown ({})", ad.title));
    fullScreen_ = ShownAd{std::move(ad)};
    // Makes the next input phase ignore the keys, so the press that led to the ad cannot also
    // close it.
    areKeysArmed_ = false;
    takeScreen();
    return true;
}

// Needs a shown ad that has not ended yet; both callers check this. The flag is set before onEnd
// runs and keeps the countdown from ending the ad a second time.
void DeviceSimulator::reachEnd() {
    fullScreen_->hasReachedEnd = true;
    record("screen: full-screen ad reached its end");
    if (fullScreen_->ad.onEnd) fullScreen_->ad.onEnd();
}

bool DeviceSimulator::watchFullScreen() {
    if (!fullScreen_) return false;
    // An ad already at its end is just closed, so onEnd is not repeated. Either way onClose is
    // told true.
    if (!fullScreen_->hasReachedEnd) reachEnd();
    return closeFullScreen();
}

bool DeviceSimulator::closeFullScreen() {
    if (!fullScreen_) return false;
    // Moved out and cleared first, so that onClose finds the screen free and the callback outlives
    // the slot it was stored in.
    ShownAd closed = std::move(*fullScreen_);
    fullScreen_.reset();
    record(closed.hasReachedEnd ? "screen: full-screen ad closed at its end"
                                : "screen: full-screen ad closed early");
    // The game gets its focus back before the network reports the close.
    releaseScreen();
    if (closed.ad.onClose) closed.ad.onClose(closed.hasReachedEnd);
    return true;
}

bool DeviceSimulator::showShareSheet(ShareSheet sheet) {
    if (shareSheet_) return false;
    record(fmt::format("screen: share sheet shown for {}", sheet.targetPackage));
    shareSheet_ = std::move(sheet);
    areKeysArmed_ = false;
    takeScreen();
    return true;
}

bool DeviceSimulator::finishShare(bool isSent) {
    if (!shareSheet_) return false;
    // The entry is built from the sheet's fields, so it has to come before the reset.
    record(isSent ? fmt::format("share: sent to {}: {}", shareSheet_->targetPackage,
                                shareSheet_->message)
                  : "share: cancelled");
    shareSheet_.reset();
    releaseScreen();
    return true;
}

// The screen does not keep banners alive. Expired entries are dropped here when a new one arrives,
// and layout() skips those that expire in between.
void DeviceSimulator::addBanner(std::weak_ptr<const BannerStrip> banner) {
    std::erase_if(banners_, [](const auto& b) { return b.expired(); });
    banners_.push_back(std::move(banner));
}

ScreenLayout DeviceSimulator::layout() const {
    ScreenLayout out;
    out.screen = screen_;
    for (const auto& weak : banners_) {
        const auto banner = weak.lock();
        if (!banner || !banner->isLoaded || !banner->isVisible || banner->isDestroyed) continue;
        out.banners.push_back({banner->label, bannerRect(banner->size, banner->position, screen_)});
    }
    if (shareSheet_) {
        ShareSheetLayout& s = out.shareSheet.emplace();
        s.title = shareSheet_->title;
        s.subject = shareSheet_->subject;
        s.message = shareSheet_->message;
        s.targetPackage = shareSheet_->targetPackage;
        s.sheet = {{0.0f, 0.0f}, {screen_.x, std::min(screen_.y, kShareSheetHeight)}};
        const engine::Vec2 low{kShareButtonMargin, kShareButtonMargin};
        s.cancelButton = engine::UiRect::fromSize(low, kShareButtonSize);
        s.sendButton = engine::UiRect::fromSize(
            {screen_.x - kShareButtonMargin - kShareButtonSize.x, kShareButtonMargin},
            kShareButtonSize);
    }
    if (fullScreen_) {
        FullScreenLayout& f = out.fullScreen.emplace();
        f.title = fullScreen_->ad.title;
        f.hasReachedEnd = fullScreen_->hasReachedEnd;
        f.countdown = countdownText(f, fullScreen_->ad.isRewarded,
                                    settings_.fullScreenSeconds - fullScreen_->elapsed);
        // The button's far edge is 16 + 56 = 72 pixels from the corner, so on a 1280 by 720 screen
        // it covers (1208, 648) to (1264, 704).
        const float edge = kCloseButtonMargin + kCloseButtonSize;
        f.closeButton = {{screen_.x - edge, screen_.y - edge},
                         {screen_.x - kCloseButtonMargin, screen_.y - kCloseButtonMargin}};
    }
    return out;
}

// --- The frame -----------------------------------------------------------------------------

std::optional<DeviceSimulator::Control> DeviceSimulator::controlAt(engine::Vec2 point) const {
    const ScreenLayout now = layout();
    // Only the topmost overlay takes touches.
    if (now.fullScreen) {
        if (now.fullScreen->closeButton.contains(point)) return Control::CloseAd;
        return std::nullopt;
    }
    if (now.shareSheet) {
        if (now.shareSheet->sendButton.contains(point)) return Control::SendShare;
        if (now.shareSheet->cancelButton.contains(point)) return Control::CancelShare;
    }
    return std::nullopt;
}

void DeviceSimulator::activate(Control control) {
    switch (control) {
        case Control::CloseAd:
            closeFullScreen();
            break;
        case Control::SendShare:
            finishShare(true);
            break;
        case Control::CancelShare:
            finishShare(false);
            break;
    }
}

void DeviceSimulator::handleTouches(engine::World& world) {
    const auto* input = world.subsystem<engine::InputSystem>();
    if (input == nullptr) return;
    const engine::Vec2 size = input->screenSize();
    // An empty size is ignored and the last usable one kept.
    if (size.x > 0.0f && size.y > 0.0f) screen_ = size;
    // A control acts when the finger that went down on it comes up on it.
    for (const engine::Touch& touch : input->touches()) {
        switch (touch.phase) {
            case engine::TouchPhase::Began:
                // One finger is followed at a time; while it holds a control, other fingers going
                // down are ignored.
                if (!press_) {
                    if (const auto control = controlAt(touch.position)) {
                        press_ = Press{touch.fingerId, *control};
                    }
                }
                break;
            case engine::TouchPhase::Ended:
                if (press_ && press_->fingerId == touch.fingerId) {
                    const Press released = *press_;
                    press_.reset();
                    // The layout is tested again at release, so sliding off the button, or the
                    // overlay vanishing meanwhile, cancels the press.
                    if (controlAt(touch.position) == released.control) activate(released.control);
                }
                break;
            case engine::TouchPhase::Canceled:
                if (press_ && press_->fingerId == touch.fingerId) press_.reset();
                break;
            case engine::TouchPhase::Moved:
            case engine::TouchPhase::Stationary:
                break;
        }
    }
    // The keyboard and a pad work the topmost overlay too: back closes the ad or the sheet,
    // and confirm sends the sheet. Not the press that brought the overlay up this frame.
    const bool wereKeysArmed = areKeysArmed_;
    areKeysArmed_ = true;
    if (!wereKeysArmed) return;
    const bool isBack = input->getKeyDown(engine::Key::Escape) ||
                        input->getGamepadButtonDown(engine::GamepadButton::B);
    const bool isConfirm = input->getKeyDown(engine::Key::Enter) ||
                           input->getGamepadButtonDown(engine::GamepadButton::A);
    // One press works one overlay: back closes the ad and leaves a sheet beneath it open.
    if (fullScreen_) {
        if (isBack) activate(Control::CloseAd);
    } else if (shareSheet_) {
        if (isBack) activate(Control::CancelShare);
        // If back and confirm come in the same frame, back wins: the sheet is already gone and
        // finishShare does nothing.
        if (isConfirm) activate(Control::SendShare);
    }
}

void DeviceSimulator::deliverDue(engine::World& world) {
    // Only what is due and was posted before this point: events that post more cannot hold
    // the frame up.
    const std::uint64_t postedBefore = nextOrder_;
    std::vector<Pending> due;
    std::vector<Pending> later;
    for (Pending& p : pending_) {
        (p.due <= now_ && p.order < postedBefore ? due : later).push_back(std::move(p));
    }
    // The queue is replaced before an event runs, so whatever handlers post lands in the new one
    // and waits for a later call.
    pending_ = std::move(later);
    // A long frame can make several events due at once. One due at 1.5 s runs before one due at
    // 2.0 s, even if it was posted later.
    std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (Pending& p : due) {
        try {
            p.event(world);
        } catch (const std::exception& e) {
            record(fmt::format("error: an event handler failed: {}", e.what()));
            world.log().error(fmt::format("platform: an event handler failed: {}", e.what()));
        }
    }
}

void DeviceSimulator::deliver(engine::World& world) {
    // Unscaled, so ads and service delays keep running while the game's time is slowed or paused.
    const float dt = world.time().unscaledDeltaTime();
    now_ += dt;
    // Touches go before the countdown, so an ad closed in the very frame its time would run out
    // still counts as closed early.
    handleTouches(world);
    if (fullScreen_ && !fullScreen_->hasReachedEnd) {
        fullScreen_->elapsed += dt;
        if (fullScreen_->elapsed >= settings_.fullScreenSeconds) reachEnd();
    }
    // Comes last so that focus changes posted without delay by the steps above reach the game in
    // this same frame.
    deliverDue(world);
}

void DeviceSimulator::draw(engine::Painter2D& painter) const {
    const ScreenLayout now = layout();
    if (now.banners.empty() && !now.shareSheet && !now.fullScreen) return;
    paintScreen(painter, now);
}

}  // namespace velmoro::platform
