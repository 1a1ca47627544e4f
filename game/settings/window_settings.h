// WindowSettings: the window as the player left it — its size and place while windowed, and
// whether it filled the screen — read back at start and kept in step during the run: a change
// in the settings panel switches the window, and F11 / Alt+Enter are stored.
#pragma once

#include <optional>

#include "engine/prefs/preference_store.h"
#include "engine/render/window.h"

namespace velmoro {

// The stored size and place (absent until a windowed run has ended) and fullscreen choice.
struct StoredWindow {
    std::optional<engine::WindowSize> size;
    std::optional<engine::WindowPosition> position;
    bool isFullscreen = false;
};
StoredWindow storedWindow(const engine::PreferenceStore& prefs);

class WindowSettings {
  public:
    WindowSettings(engine::PreferenceStore& prefs, engine::Window& window);
    // After each poll of the window's events.
    void frame();
    // Stores the windowed size and place seen last, and the fullscreen state (at exit).
    void store();

  private:
    engine::PreferenceStore& prefs_;
    engine::Window& window_;
    bool wasFullscreen_;
    bool storedChoice_;
    std::optional<engine::WindowSize> windowedSize_;
    std::optional<engine::WindowPosition> windowedPosition_;
};

}  // namespace velmoro
