// The game's levels, easiest first: each one's map and pieces.
#pragma once

#include <string>
#include <vector>

#include "tools/level_gen/level_builder.h"

namespace velmoro::tools {

struct LevelDesign {
    std::string idea;  // what the level asks of the player, in one line
    LevelBuilder (*build)();
};

// Element i is level i + 1.
const std::vector<LevelDesign>& levelDesigns();

}  // namespace velmoro::tools
