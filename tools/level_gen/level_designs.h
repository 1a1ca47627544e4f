// The game's levels, easiest first: the first ones drawn by hand, the rest composed from a
// grammar of segments by level_composer.
#pragma once

#include <string>
#include <vector>

#include "tools/level_gen/level_builder.h"

namespace velmoro::tools {

struct LevelDesign {
    std::string idea;  // what the level asks of the player, in one line
    LevelBuilder (*build)();
};

// The hand-drawn levels; element i is level i + 1.
const std::vector<LevelDesign>& levelDesigns();

// How many levels the game has, and level `number` (from 1) of them.
int levelCount();
LevelBuilder buildLevel(int number);

}  // namespace velmoro::tools
