// Every preference key the game stores its progress under, in one place.
#pragma once

#include <string>
#include <string_view>

namespace velmoro {

// A saved game is read back by these exact texts: they never change.
inline constexpr std::string_view kCoinsKey = "coins";
inline constexpr std::string_view kLevelsKey = "levels";
inline constexpr std::string_view kCarsKey = "cars";
inline constexpr std::string_view kRateKey = "rate";
inline constexpr std::string_view kRewardRateKey = "rewardRate";
inline constexpr std::string_view kShareKey = "share";
inline constexpr std::string_view kSavedDateKey = "SavedDate";
inline constexpr std::string_view kCamKey = "CAM";
inline constexpr std::string_view kCmdKey = "CMD";
inline constexpr std::string_view kSoundKey = "Sound";
inline constexpr std::string_view kXaixKey = "XAIX";
inline constexpr std::string_view kYaixKey = "YAIX";
inline constexpr std::string_view kDistanceKey = "DISTANCE";
inline constexpr std::string_view kLastRewardKey = "LastReward";
inline constexpr std::string_view kLastRewardTimeKey = "LastRewardTime";
inline constexpr std::string_view kDebugTimeKey = "DebugTime";
inline constexpr std::string_view kMyRewardKey = "MY_REWARD_KEY";

// The player's settings, under keys of their own beside the progress.
inline constexpr std::string_view kVolumeKey = "settings.volume";          // float 0..1
inline constexpr std::string_view kFullscreenKey = "settings.fullscreen";  // 1: fullscreen
inline constexpr std::string_view kControlsKey = "settings.controls";      // ControlScheme
// The window's last size and place on the desktop, in screen units, while it was windowed.
inline constexpr std::string_view kWindowWidthKey = "settings.windowWidth";
inline constexpr std::string_view kWindowHeightKey = "settings.windowHeight";
inline constexpr std::string_view kWindowXKey = "settings.windowX";
inline constexpr std::string_view kWindowYKey = "settings.windowY";

// The numbered families: the number in plain decimal (n >= 0), no leading zeros, no separator.
// Whether a car is owned: "vehicle0", "vehicle12".
std::string vehicleKey(int n);
// The colour chosen for a car: "CarColor3".
std::string carColorKey(int n);
// A level's time; level 1's is stored under "level0", level 12's under "level11" (the caller
// passes the number stored under, this only formats it).
std::string levelKey(int n);

}  // namespace velmoro
