// Colours.
#include "engine/math/color.h"

#include <algorithm>
#include <cmath>

#include "engine/math/scalar.h"

namespace velmoro::engine {
namespace {

// Converts colours between float channels, bytes and hex text. Hex text is parsed into bytes and
// then goes through fromBytes, so both routes give equal floats.
std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

std::uint8_t toByte(float channel) {
    // The clamp comes first because a value outside 0..1 would not fit a byte. 0.5 becomes 127.5
    // and rounds to 128.
    return static_cast<std::uint8_t>(std::lround(clamp01(channel) * 255.0f));
}

}  // namespace

Color Color::fromBytes(const Color32& c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

std::optional<Color> Color::fromHex(std::string_view hex) {
    if (hex.empty() || hex.front() != '#') return std::nullopt;
    hex.remove_prefix(1);
    // Both lengths are even, which keeps hex[i + 1] below in bounds.
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Alpha starts at 255, so six digits give an opaque colour.
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const auto high = hexDigit(hex[i]);
        const auto low = hexDigit(hex[i + 1]);
        if (!high || !low) return std::nullopt;
        bytes[i / 2] = static_cast<std::uint8_t>(*high * 16 + *low);
    }
    return fromBytes({bytes[0], bytes[1], bytes[2], bytes[3]});
}

Color32 Color32::fromColor(const Color& c) {
    return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
}

Color lerp(const Color& a, const Color& b, float t) {
    const float s = clamp01(t);
    return {a.r + (b.r - a.r) * s, a.g + (b.g - a.g) * s, a.b + (b.b - a.b) * s,
            a.a + (b.a - a.a) * s};
}

}  // namespace velmoro::engine
