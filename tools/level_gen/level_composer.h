// The composed levels: a course chained from a grammar of segments (straights, corners,
// slaloms, narrow gates, mines, bollards, barrier arms, rising walls, bridges, lifts, jumps,
// and a bay between parked cars to end in) by a random source seeded with the level's number,
// with settings that tighten as the number grows. The same number always gives the same level.
#pragma once

#include <string>
#include <vector>

#include "tools/level_gen/level_builder.h"

namespace velmoro::tools {

// The first composed level and the last level of the game.
inline constexpr int kFirstComposedLevel = 26;
inline constexpr int kLastLevel = 500;

// The widest car of the garage (its body), which the narrowest passage of a level leaves
// kClearanceMargin beyond.
inline constexpr float kWidestCar = 2.0f;

// How a level's settings follow its number.
struct CourseSettings {
    float hardness = 0.0f;      // 0 at the first composed level, 1 at the last
    int lane = 7;               // road cells across a plain stretch (clear width: lane + 0.6 m)
    float gateWidth = 5.0f;     // m of clear room in a narrow gate
    float slotWidth = 2.4f;     // m across the finish trigger
    int hazards = 2;            // hazard segments on the course
    float openTime = 5.0f;      // s a barrier or rising wall stays open
    float mineDensity = 0.15f;  // share of the free cells of a mine field that hold a mine
    float cruise = 4.5f;        // m/s on plain stretches
};

CourseSettings courseSettings(int number);

// The level `number` (kFirstComposedLevel ... kLastLevel) composed.
LevelBuilder composeLevel(int number);

// The segments of a composed level in their order, as a short text ("start straight corner-r
// slalom ... bay"): what a player would call its layout.
std::string composedLayout(int number);

}  // namespace velmoro::tools
