// The rules a level template must keep for the level manager to start it and the car's contact
// rules to play it: one spawn point with room for the car, a finish trigger tall enough to meet
// the car's body and a visible slot whose mesh says "Finish", the tutorial markers of level 1
// in their order, and the parts that mines, lifts and moving barriers need to work.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "tools/level_check/level_route.h"

namespace velmoro::tools {

// The menu lists this many levels, and the completion share counts them all.
inline constexpr int kMinimumLevels = 500;

// What a level asks of a player, measured along its route.
struct LevelMeasures {
    int level = 0;
    float routeLength = 0.0f;    // m from the spawn point to the slot
    // m: the least room across the route between deadly solids; none where nothing deadly
    // stands beside it
    std::optional<float> narrowest = std::nullopt;
    int hazards = 0;             // mines, cones, bollards and parked cars
    int moving = 0;              // barrier arms, rising walls, sweeping arms and lifts
    float autopilotTime = 0.0f;  // s the route takes at its speeds, waits included
    float slotTolerance = 0.0f;  // m across the finish trigger
    float difficulty = 0.0f;     // one score of all of the above
};

// The checks a level's route adds: nothing unsafe on its first 10 m, room for the widest car
// all along it, and its end in the finish trigger.
struct RouteCheck {
    const Route* route = nullptr;
    float widestCar = 2.0f;                // m, the widest car's body
    LevelMeasures* measures = nullptr;     // filled in when given
};

// What is wrong with one level template, given its root, one line each; empty when the level
// is sound. `number` counts from 1; level 1 is the tutorial.
std::vector<std::string> checkLevel(const engine::SceneObject& root, int number,
                                    const RouteCheck& route = {});

struct LevelsReport {
    int levelCount = 0;                   // level1, level2, ... up to the first number missing
    std::vector<std::string> problems;    // "levelN: what is wrong"
    std::vector<LevelMeasures> measures;  // one a level that has a route
};

// Loads templates/levels/level1.json, level2.json, ... of a content folder through the game's
// scene loader and checks each with its route (routes/levelN.json) against the widest car of
// templates/cars. A level the loader refuses is a problem with the loader's message; a content
// folder the loader cannot open is one problem without a level.
LevelsReport checkContentLevels(const std::filesystem::path& contentDir);

// One JSON line of a level's measures.
std::string measuresLine(const LevelMeasures& m);
// How closely the difficulty follows the level number: Spearman's rank correlation.
double difficultyRankCorrelation(const std::vector<LevelMeasures>& measures);

}  // namespace velmoro::tools
