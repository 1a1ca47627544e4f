// The scenery sets levels are dressed in, in runs of levels: what the ground is, what stands
// around the course and on the horizon, and the sky and sunlight over it.
#pragma once

#include "tools/level_gen/json_layout.h"

namespace velmoro::tools {

enum class ThemeKind { Park, City, Harbour, Desert };

struct Theme {
    ThemeKind kind = ThemeKind::Park;
    const char* name = "";
    const char* ground = "";           // the levels' material of the ground the course lies on
    const char* farGround = "";        // ... and of the land (or sea) beyond it, to the horizon
    const char* farGroundColour = "";  // that material's colour, "#RRGGBB"
    const char* skyTop = "";
    const char* skyHorizon = "";
    const char* sunColour = "";
    float sunIntensity = 1.0f;
    float sunPitch = 50.0f;  // degrees below the horizon the sunlight falls at
    float sunYaw = -35.0f;
    const char* ambient = "";
    float shadowStrength = 0.7f;
};

// The hand-made levels are the park; the composed ones change theme every kThemeRun levels.
inline constexpr int kThemeRun = 25;
const Theme& themeOf(int number);

// The level's LevelEnvironment component: the theme's sky, its sunlight, and below the horizon
// the colour the far ground shows in that light, so that land and sky meet without a seam.
Json environmentOf(const Theme& theme);

}  // namespace velmoro::tools
