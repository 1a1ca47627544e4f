// The level's clock text and completion reward, as tables.
#include "game/level/level_rules.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace velmoro {
namespace {

TEST(ClockText, WholeMinutesAndSeconds) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float seconds;
        const char* shown;
    } cases[] = {
        {0.0f, "00:00"},     {59.7f, "00:59"}, {59.9f, "00:59"},  // never 60 in the seconds field
        {60.0f, "01:00"},    {61.2f, "01:01"}, {754.0f, "12:34"},
        {6000.0f, "100:00"},  // minutes grow past two digits
        {-3.0f, "00:00"},     // a clock cannot run backwards
        {nan, "00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(clockText(c.seconds), c.shown) << c.seconds;
}

TEST(LevelReward, ByBandAndTime) {
    const struct {
        int level;
        bool isFirst;
        float seconds;
        int base;
        int timeBonus;
    } cases[] = {
        {1, true, 30.0f, 30, 167},  // 166.67 rounds up
        {1, false, 30.0f, 50, 33},  // repeat: 1000 / 30 = 33.3
        {7, true, 100.0f, 60, 50},
        {99, true, 50.0f, 520, 100},   // last level of the first band
        {100, true, 50.0f, 550, 100},  // second band
        {199, true, 50.0f, 1045, 100},
        {200, true, 50.0f, 1075, 100},  // third band
        {3, true, 80.0f, 40, 63},       // 62.5: halves away from zero
        {3, false, 80.0f, 50, 13},      // 12.5 likewise
        {3, true, 0.0f, 40, 5000},      // a clock of 0 counts as one second
        {3, true, 0.25f, 40, 5000},
        {3, false, 0.0f, 50, 1000},
        {3, true, std::numeric_limits<float>::quiet_NaN(), 40, 5000},
        {std::numeric_limits<int>::max(), true, 10.0f, std::numeric_limits<int>::max(), 500},
    };
    for (const auto& c : cases) {
        const LevelReward reward = levelReward(c.level, c.isFirst, c.seconds);
        EXPECT_EQ(reward.base, c.base) << c.level << " " << c.seconds;
        EXPECT_EQ(reward.timeBonus, c.timeBonus) << c.level << " " << c.seconds;
    }
}

}  // namespace
}  // namespace velmoro
