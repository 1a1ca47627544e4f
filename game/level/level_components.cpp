// Publishing the level components.
#include "game/level/level_components.h"

#include "game/level/ControlsFade.h"
#include "game/level/GameManager.h"
#include "game/level/LevelEnvironment.h"

namespace velmoro {

void registerLevelComponents(engine::ComponentRegistry& registry) {
    registry.add<GameManager>("GameManager");
    registry.add<ControlsFade>("ControlsFade");
    registerLevelEnvironment(registry);
}

}  // namespace velmoro
