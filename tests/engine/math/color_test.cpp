// Colours: parsing hex text and converting between float and byte channels.
#include "engine/math/color.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace velmoro::engine {
namespace {

TEST(ColorFromHex, ReadsSixAndEightDigits) {
    struct Row {
        std::string_view text;
        Color color;
    };
    const Row rows[] = {
        {"#FF8000", {1.0f, 128 / 255.0f, 0.0f, 1.0f}},  // six digits: opaque
        {"#ff8000", {1.0f, 128 / 255.0f, 0.0f, 1.0f}},  // lower case reads the same
        {"#0A1b2C80", {10 / 255.0f, 27 / 255.0f, 44 / 255.0f, 128 / 255.0f}},  // mixed case, alpha
        {"#00000000", kClear},  // eight digits with zero alpha
        {"#FFFFFFFF", kWhite},  // every channel full
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const std::optional<Color> color = Color::fromHex(row.text);
        ASSERT_TRUE(color.has_value());
        EXPECT_FLOAT_EQ(color->r, row.color.r);
        EXPECT_FLOAT_EQ(color->g, row.color.g);
        EXPECT_FLOAT_EQ(color->b, row.color.b);
        EXPECT_FLOAT_EQ(color->a, row.color.a);
    }
}

TEST(ColorFromHex, RejectsAnythingElse) {
    const std::string_view rows[] = {
        "",            // empty
        "#",           // no digits
        "FF8000",      // no leading #
        "#FF800",      // five digits
        "#FF80000",    // seven digits
        "#FF8000FFF",  // nine digits
        "#FG8000",     // a letter past F
        "#FF 800",     // a space among the digits
        " #FF8000",    // a space before the #
        "#FF8000\n",   // trailing newline
        "#-F8000",     // a sign is not a digit
    };
    for (const std::string_view text : rows) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Color::fromHex(text).has_value());
    }
}

TEST(Color32FromColor, RoundsToTheNearestByteAndClamps) {
    struct Row {
        float channel;
        std::uint8_t byte;
    };
    const Row rows[] = {
        {0.5f, 128},    // 127.5 rounds half away from zero, up
        {0.498f, 127},  // 126.99 rounds up to 127, not down to 126
        {0.002f, 1},    // 0.51 rounds up to 1, not truncated to 0
        {0.001f, 0},    // 0.255 rounds down
        {-0.2f, 0},     // below 0 clamps
        {1.7f, 255},    // above 1 clamps
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.channel);
        const Color32 c = Color32::fromColor({row.channel, row.channel, row.channel, row.channel});
        EXPECT_EQ(c, (Color32{row.byte, row.byte, row.byte, row.byte}));
    }
}

TEST(Color32FromColor, EveryByteSurvivesARoundTripThroughFloat) {
    for (int value = 0; value <= 255; ++value) {
        // Different values per channel, so a swapped channel shows too.
        const Color32 original{
            static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(255 - value),
            static_cast<std::uint8_t>(value / 2), static_cast<std::uint8_t>(value ^ 0x5A)};
        EXPECT_EQ(Color32::fromColor(Color::fromBytes(original)), original) << value;
    }
}

}  // namespace
}  // namespace velmoro::engine
