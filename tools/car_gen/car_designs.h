// The thirteen cars of the game, in the garage's order (car 0 first, the cheapest).
#pragma once

#include <vector>

#include "tools/car_gen/car_design.h"

namespace velmoro::tools {

const std::vector<CarDesign>& carDesigns();

}  // namespace velmoro::tools
