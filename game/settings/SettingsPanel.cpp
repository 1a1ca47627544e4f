// The settings window's buttons.
#include "game/settings/SettingsPanel.h"

#include <cmath>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "game/progress/pref_keys.h"
#include "game/settings/game_settings.h"

namespace velmoro {
namespace {

// Turns button clicks into stored preferences and redraws the window from them. Each handler reads
// the current value through the checked readers of game_settings, writes the new one and calls
// show, which reads the store again, so the texts follow what is saved. Volume also goes to the
// audio system and the scheme to applyControls, while fullscreen is only stored here.
constexpr int kVolumeSteps = 10;

}  // namespace

void SettingsPanel::describe(engine::ClassBuilder<SettingsPanel>& c) {
    c.field("volumeText", &SettingsPanel::volumeText)
        .field("fullscreenText", &SettingsPanel::fullscreenText)
        .field("controlsText", &SettingsPanel::controlsText);
    c.method("changeVolume", &SettingsPanel::changeVolume)
        .method("switchFullscreen", &SettingsPanel::switchFullscreen)
        .method("changeControls", &SettingsPanel::changeControls);
}

void SettingsPanel::onEnable() {
    show();
}

void SettingsPanel::changeVolume(int steps) {
    engine::PreferenceStore& prefs = world().prefs();
    // Rounding to whole tenths first keeps float error from building up: 0.7 becomes 7, one step
    // up makes 8, stored as 0.8.
    const int step = static_cast<int>(std::lround(storedVolume(prefs) * kVolumeSteps)) + steps;
    const float volume =
        static_cast<float>(std::clamp(step, 0, kVolumeSteps)) / static_cast<float>(kVolumeSteps);
    prefs.setFloat(kVolumeKey, volume);
    if (auto* audio = world().subsystem<engine::AudioSystem>()) audio->setVolume(volume);
    show();
}

void SettingsPanel::switchFullscreen() {
    engine::PreferenceStore& prefs = world().prefs();
    prefs.setInt(kFullscreenKey, storedFullscreen(prefs) ? 0 : 1);
    show();
}

void SettingsPanel::changeControls(int steps) {
    engine::PreferenceStore& prefs = world().prefs();
    // A C++ remainder keeps the sign, so the count is added before the second one: from 0 with -1,
    // -1 + 4 gives 3, the last scheme.
    const int next = ((static_cast<int>(storedControls(prefs)) + steps) % kControlSchemeCount +
                      kControlSchemeCount) %
                     kControlSchemeCount;
    prefs.setInt(kControlsKey, next);
    applyControls(static_cast<ControlScheme>(next));
    show();
}

void SettingsPanel::show() {
    const engine::PreferenceStore& prefs = world().prefs();
    if (volumeText) {
        volumeText->text = std::to_string(std::lround(storedVolume(prefs) * 100.0f)) + "%";
    }
    if (fullscreenText) fullscreenText->text = storedFullscreen(prefs) ? "On" : "Off";
    if (controlsText) controlsText->text = std::string(controlsName(storedControls(prefs)));
}

}  // namespace velmoro
