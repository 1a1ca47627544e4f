// The scenery sets and their light.
#include "tools/level_gen/level_themes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "tools/level_gen/level_composer.h"

namespace velmoro::tools {
namespace {

// Order matters here: themeOf picks an entry by its position and never looks at kind, so moving a
// row changes which levels wear which scenery. Park has to stay first, because the levels before
// the composed ones take element 0. The colours must be "#RRGGBB" strings, since environmentOf
// parses some of them with rgbOf.
const std::array<Theme, 4> kThemes = {{
    {.kind = ThemeKind::Park,
     .name = "park",
     .ground = "grass",
     .farGround = "grass_far",
     .farGroundColour = "#55903D",
     .skyTop = "#3B73C7",
     .skyHorizon = "#BDD6ED",
     .sunColour = "#FFFFFF",
     .sunIntensity = 1.05f,
     .sunPitch = 50.0f,
     .sunYaw = -35.0f,
     .ambient = "#737880",
     .shadowStrength = 0.7f},
    {.kind = ThemeKind::City,
     .name = "city",
     .ground = "pavement",
     .farGround = "pavement_far",
     .farGroundColour = "#77777A",
     .skyTop = "#4A78B8",
     .skyHorizon = "#D5DEE6",
     .sunColour = "#FFF6EA",
     .sunIntensity = 1.0f,
     .sunPitch = 58.0f,
     .sunYaw = -60.0f,
     .ambient = "#7B818A",
     .shadowStrength = 0.65f},
    {.kind = ThemeKind::Harbour,
     .name = "harbour",
     .ground = "yard_concrete",
     .farGround = "sea",
     .farGroundColour = "#2E5E78",
     .skyTop = "#5C7FA3",
     .skyHorizon = "#D3DCE2",
     .sunColour = "#F4F6FA",
     .sunIntensity = 0.95f,
     .sunPitch = 45.0f,
     .sunYaw = 30.0f,
     .ambient = "#858C96",
     .shadowStrength = 0.55f},
    {.kind = ThemeKind::Desert,
     .name = "desert",
     .ground = "sand",
     .farGround = "sand_far",
     .farGroundColour = "#C9A167",
     .skyTop = "#2E63A8",
     .skyHorizon = "#F1CF9A",
     .sunColour = "#FFE3BC",
     .sunIntensity = 1.1f,
     .sunPitch = 34.0f,
     .sunYaw = 120.0f,
     .ambient = "#84786A",
     .shadowStrength = 0.75f},
}};

struct Rgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

// Skips the '#' and reads two hex digits per channel, scaled to 0..1: in "#55903D", byte(1) reads
// "90", which is 144 / 255, about 0.565. The string must have all six digits; std::stoi throws if
// a pair doesn't start with a hex digit.
Rgb rgbOf(const char* hex) {
    const auto byte = [&](int i) {
        return static_cast<float>(std::stoi(std::string(hex + 1 + 2 * i, 2), nullptr, 16)) / 255.0f;
    };
    return {byte(0), byte(1), byte(2)};
}

std::string hexOf(Rgb c) {
    const auto byte = [](float v) {
        // Ground times light can pass 1, and without the clamp a channel could need three hex
        // digits.
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return fmt::format("#{:02X}{:02X}{:02X}", byte(c.r), byte(c.g), byte(c.b));
}

// Widening a float to double exposes its error, so 1.05f would reach the JSON as roughly
// 1.04999995; rounding to three decimals in double gives 1.05.
double tidy(float v) {
    return std::round(static_cast<double>(v) * 1000.0) / 1000.0;
}

}  // namespace

const Theme& themeOf(int number) {
    // Also keeps the offset below from going negative.
    if (number < kFirstComposedLevel) return kThemes[0];
    // The first run after the hand-made park levels is the city; the park comes back fourth.
    const auto run = static_cast<std::size_t>((number - kFirstComposedLevel) / kThemeRun);
    // Offsets 0 to 24 from kFirstComposedLevel give run 0 and element 1; offset 30 gives run 1 and
    // element 2, the harbour.
    return kThemes[(run + 1) % kThemes.size()];
}

Json environmentOf(const Theme& theme) {
    // Flat ground in this light, as the renderer shades it: ambient (full from above) plus the
    // sun at its height.
    const Rgb ground = rgbOf(theme.farGroundColour);
    const Rgb ambient = rgbOf(theme.ambient);
    const Rgb sun = rgbOf(theme.sunColour);
    // Level ground catches the sine of the sun's pitch, and yaw makes no difference to it. For the
    // park that is 1.05 * sin(50°), about 0.804, which turns "#55903D" into "#6BB850".
    const float lit =
        theme.sunIntensity * std::sin(theme.sunPitch * std::numbers::pi_v<float> / 180.0f);
    const Rgb shaded{ground.r * (ambient.r + sun.r * lit), ground.g * (ambient.g + sun.g * lit),
                     ground.b * (ambient.b + sun.b * lit)};
    return {{"type", "LevelEnvironment"},
            {"skyTop", theme.skyTop},
            {"skyHorizon", theme.skyHorizon},
            {"skyGround", hexOf(shaded)},
            {"sunColor", theme.sunColour},
            {"sunIntensity", tidy(theme.sunIntensity)},
            {"sunRotation", Json::array({tidy(theme.sunPitch), tidy(theme.sunYaw), 0.0})},
            {"ambientColor", theme.ambient},
            {"shadowStrength", tidy(theme.shadowStrength)}};
}

}  // namespace velmoro::tools
