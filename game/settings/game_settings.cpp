// Reading the settings back and applying the control scheme.
#include "game/settings/game_settings.h"

#include <cmath>

#include "game/level/GameManager.h"
#include "game/progress/pref_keys.h"

namespace velmoro {

// Reads each setting back through a check, so that a damaged value yields a usable default, and
// translates a control scheme into the level manager's static fields. The readers leave the store
// as it is: a bad value stays there until that setting is written again. A new scheme needs a case
// in both switches and a larger kControlSchemeCount.
float storedVolume(const engine::PreferenceStore& prefs) {
    const float volume = prefs.getFloat(kVolumeKey, 1.0f);
    // A bad value is replaced, not clamped: -0.2 plays at 1, not at 0.
    return std::isfinite(volume) && volume >= 0.0f && volume <= 1.0f ? volume : 1.0f;
}

bool storedFullscreen(const engine::PreferenceStore& prefs) {
    return prefs.getInt(kFullscreenKey) != 0;
}

ControlScheme storedControls(const engine::PreferenceStore& prefs) {
    const int stored = prefs.getInt(kControlsKey);
    // Tested before the cast, so a number without an enumerator, such as 7, falls back to
    // Keyboard.
    return stored >= 0 && stored < kControlSchemeCount ? static_cast<ControlScheme>(stored)
                                                       : ControlScheme::Keyboard;
}

void applyControls(ControlScheme scheme) {
    GameManager::isDesktopMode = scheme == ControlScheme::Keyboard;
    switch (scheme) {
        case ControlScheme::Arrows:
            GameManager::control_type = GameManager::Control::IsButtons;
            break;
        case ControlScheme::Tilt:
            GameManager::control_type = GameManager::Control::IsTilt;
            break;
        // Both use the steering type; isDesktopMode, set above, tells them apart.
        case ControlScheme::Keyboard:
        case ControlScheme::Wheel:
            GameManager::control_type = GameManager::Control::IsSteering;
            break;
    }
}

std::string_view controlsName(ControlScheme scheme) {
    switch (scheme) {
        case ControlScheme::Wheel:
            return "Wheel";
        case ControlScheme::Arrows:
            return "Arrows";
        case ControlScheme::Tilt:
            return "Tilt";
        case ControlScheme::Keyboard:
            break;
    }
    return "Keys & pad";
}

}  // namespace velmoro
