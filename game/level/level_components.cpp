// Publishing the level components.
#include "game/level/level_components.h"

#include "game/level/ControlsFade.h"
#include "game/level/GameManager.h"

namespace velmoro {

// Registers two component classes with the registry, each under the string name that scene data
// uses for it.
void registerLevelComponents(engine::ComponentRegistry& registry) {
    registry.add<GameManager>("GameManager");
    registry.add<ControlsFade>("ControlsFade");
}

}  // namespace velmoro
