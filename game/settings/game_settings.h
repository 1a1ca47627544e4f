// The player's settings as the progress store keeps them (keys "settings.…"): how loud the
// game plays, whether it fills the screen, and which controls drive a car.
#pragma once

#include <string_view>

#include "engine/prefs/preference_store.h"

namespace velmoro {

// How a car is driven: the keyboard and a pad, or the on-screen controls of a phone with their
// three steering schemes (wheel, arrows, tilt).
enum class ControlScheme { Keyboard = 0, Wheel = 1, Arrows = 2, Tilt = 3 };
inline constexpr int kControlSchemeCount = 4;

// 0..1; 1 when not stored or out of range.
float storedVolume(const engine::PreferenceStore& prefs);
bool storedFullscreen(const engine::PreferenceStore& prefs);
// Keyboard when not stored or unknown.
ControlScheme storedControls(const engine::PreferenceStore& prefs);

// Drives the next levels with this scheme (the level manager's class-wide choices).
void applyControls(ControlScheme scheme);
// "Keys & pad", "Wheel", "Arrows", "Tilt".
std::string_view controlsName(ControlScheme scheme);

}  // namespace velmoro
