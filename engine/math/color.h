// Colours as float channels (0..1) and as 8-bit channels.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmoro::engine {

struct Color32;

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    static Color fromBytes(const Color32& c);
    // "#RRGGBB" or "#RRGGBBAA", or nothing for any other text.
    static std::optional<Color> fromHex(std::string_view hex);

    friend bool operator==(const Color&, const Color&) = default;
};

struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    // Channels rounded to the nearest byte and clamped to 0..255.
    static Color32 fromColor(const Color& c);

    friend bool operator==(const Color32&, const Color32&) = default;
};

Color lerp(const Color& a, const Color& b, float t);

inline constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color kClear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color kBlue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color kYellow{1.0f, 0.92f, 0.016f, 1.0f};

}  // namespace velmoro::engine
