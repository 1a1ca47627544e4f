// The numbered key families: saved games are found by these exact texts.
#include "game/progress/pref_keys.h"

#include <gtest/gtest.h>

namespace velmoro {
namespace {

TEST(PrefKeys, NumberedKeysArePlainDecimalWithoutSeparator) {
    struct Case {
        std::string (*key)(int);
        int n;
        const char* expected;
    };
    const Case cases[] = {
        {vehicleKey, 0, "vehicle0"},   {vehicleKey, 12, "vehicle12"},
        {carColorKey, 3, "CarColor3"}, {carColorKey, 10, "CarColor10"},
        {levelKey, 0, "level0"},       {levelKey, 11, "level11"},
        {levelKey, 100, "level100"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.key(c.n), c.expected);
}

}  // namespace
}  // namespace velmoro
