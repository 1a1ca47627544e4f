// The rules a level template must keep for the level manager to start it and the car's contact
// rules to play it: one spawn point with room for the car, a finish trigger tall enough to meet
// the car's body and a visible slot whose mesh says "Finish", the tutorial markers of level 1
// in their order, and the parts that mines, lifts and moving barriers need to work.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"

namespace velmoro::tools {

// A game needs at least this many levels.
inline constexpr int kMinimumLevels = 25;

// What is wrong with one level template, given its root, one line each; empty when the level
// is sound. `number` counts from 1; level 1 is the tutorial.
std::vector<std::string> checkLevel(const engine::SceneObject& root, int number);

struct LevelsReport {
    int levelCount = 0;                 // level1, level2, ... up to the first number missing
    std::vector<std::string> problems;  // "levelN: what is wrong"
};

// Loads templates/levels/level1.json, level2.json, ... of a content folder through the game's
// scene loader and checks each. A level the loader refuses is a problem with the loader's
// message; a content folder the loader cannot open is one problem without a level.
LevelsReport checkContentLevels(const std::filesystem::path& contentDir);

}  // namespace velmoro::tools
