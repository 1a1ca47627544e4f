// The level's clock text and completion reward.
#include "game/level/level_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

namespace velmoro {
namespace {

// Turns a level's clock into display text and into coins, keeping no state between calls. Both
// functions replace NaN and bound the clock first, so the conversions to int that follow stay in
// range.
constexpr float kShortestRewardedClock = 1.0f;  // s

}  // namespace

std::string clockText(float seconds) {
    // Past this the minutes no longer fit an int; nobody plays that long.
    constexpr float kLongest = static_cast<float>(std::numeric_limits<int>::max() / 61);
    // NaN needs its own test because std::clamp would hand it back unchanged, and converting NaN
    // to int is undefined.
    const float clamped = std::isnan(seconds) ? 0.0f : std::clamp(seconds, 0.0f, kLongest);
    const double whole = clamped;
    const auto minutes = static_cast<int>(std::floor(whole / 60.0));
    const auto wholeSeconds = static_cast<int>(std::floor(std::fmod(whole, 60.0)));
    return fmt::format("{:02d}:{:02d}", minutes, wholeSeconds);
}

LevelReward levelReward(int level, bool isFirstCompletion, float seconds) {
    const float t =
        std::isnan(seconds) ? kShortestRewardedClock : std::max(seconds, kShortestRewardedClock);
    LevelReward reward;
    float bonus = 0.0f;
    if (isFirstCompletion) {
        // Level 150 finished for the first time in 40 s pays 50 + 5 * 150 = 800 and a bonus of
        // 5000 / 40 = 125. The 64-bit sum cannot overflow before it is capped.
        const std::int64_t bandBase = level < 100 ? 25 : level < 200 ? 50 : 75;
        reward.base = static_cast<int>(std::min<std::int64_t>(
            bandBase + 5 * static_cast<std::int64_t>(level), std::numeric_limits<int>::max()));
        bonus = 5000.0f / t;
    } else {
        reward.base = 50;
        bonus = 1000.0f / t;
    }
    reward.timeBonus = static_cast<int>(std::lround(bonus));
    return reward;
}

}  // namespace velmoro
