// Keeping the window's size, place and fullscreen state in the store.
#include "game/settings/window_settings.h"

#include "game/progress/pref_keys.h"
#include "game/settings/game_settings.h"

namespace velmoro {
namespace {

// Keeps the window and the stored settings in step. storedWindow reads back what was saved; after
// that, frame compares the stored choice and the real window with what it last saw and carries a
// change in one over to the other. The windowed size and place stay in memory until store writes
// them, so store has to run while the window still exists.
constexpr int kLargestSide = 16384;

}  // namespace

StoredWindow storedWindow(const engine::PreferenceStore& prefs) {
    StoredWindow stored;
    const int width = prefs.getInt(kWindowWidthKey);
    const int height = prefs.getInt(kWindowHeightKey);
    // Both sides must pass, or the size stays empty: 1280 by 0 gives no size at all.
    if (width > 0 && width <= kLargestSide && height > 0 && height <= kLargestSide) {
        stored.size = engine::WindowSize{width, height};
    }
    // Tests for the keys, not the values, since 0 and negative coordinates can be real places on a
    // desktop.
    if (prefs.hasKey(kWindowXKey) && prefs.hasKey(kWindowYKey)) {
        stored.position =
            engine::WindowPosition{prefs.getInt(kWindowXKey), prefs.getInt(kWindowYKey)};
    }
    stored.isFullscreen = storedFullscreen(prefs);
    return stored;
}

WindowSettings::WindowSettings(engine::PreferenceStore& prefs, engine::Window& window)
    : prefs_(prefs),
      window_(window),
      wasFullscreen_(window.isFullscreen()),
      storedChoice_(storedFullscreen(prefs)) {
    // The command line may have chosen otherwise for this run; the store says so from now on.
    if (storedChoice_ != wasFullscreen_) {
        prefs_.setInt(kFullscreenKey, wasFullscreen_ ? 1 : 0);
        storedChoice_ = wasFullscreen_;
    }
    frame();
}

void WindowSettings::frame() {
    const bool choice = storedFullscreen(prefs_);
    const bool isFullscreen = window_.isFullscreen();
    // Checked first, so when the setting and the window change in the same frame, the setting
    // wins.
    if (choice != storedChoice_) {
        storedChoice_ = choice;
        if (choice != isFullscreen) window_.setFullscreen(choice);
    } else if (isFullscreen != wasFullscreen_) {
        prefs_.setInt(kFullscreenKey, isFullscreen ? 1 : 0);
        storedChoice_ = isFullscreen;
    }
    // Asked again because setFullscreen may just have changed it; the old value would look like an
    // outside change next frame.
    wasFullscreen_ = window_.isFullscreen();
    // Sampled only while windowed, so the fullscreen size never replaces the one to return to.
    if (!wasFullscreen_) {
        const engine::Vec2 size = window_.windowSize();
        windowedSize_ = engine::WindowSize{static_cast<int>(size.x), static_cast<int>(size.y)};
        windowedPosition_ = window_.position();
    }
}

void WindowSettings::store() {
    if (windowedSize_) {
        prefs_.setInt(kWindowWidthKey, windowedSize_->width);
        prefs_.setInt(kWindowHeightKey, windowedSize_->height);
    }
    if (windowedPosition_) {
        prefs_.setInt(kWindowXKey, windowedPosition_->x);
        prefs_.setInt(kWindowYKey, windowedPosition_->y);
    }
    prefs_.setInt(kFullscreenKey, window_.isFullscreen() ? 1 : 0);
}

}  // namespace velmoro
