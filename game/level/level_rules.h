// The level's number rules: the clock text and the completion reward.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace velmoro {

// The clock: whole minutes with at least two digits, ':', whole seconds within the minute
// with two digits (0 s: "00:00", 61.2 s: "01:01", 6000 s: "100:00"). Negative or not-a-number
// seconds read as 0; a time too long for the minutes to count reads as the longest one.
std::string clockText(float seconds);

// What a completion pays, in coins.
struct LevelReward {
    int base = 0;
    int timeBonus = 0;
    int total() const {  // saturating, as every coin sum
        return static_cast<int>(std::min<std::int64_t>(std::int64_t{base} + timeBonus,
                                                       std::numeric_limits<int>::max()));
    }
};

// The reward of completing level `level` (counting from 1) in `seconds` of clock. A first
// completion pays by band (under 100, under 200, from 200) and 5000 / t; a repeat pays 50 and
// 1000 / t. The bonus is computed in single precision and rounded to the nearest whole coin,
// halves away from zero. A clock under one second counts as one second, so that a finish
// reached at once pays the largest bonus instead of an endless one.
LevelReward levelReward(int level, bool isFirstCompletion, float seconds);

}  // namespace velmoro
