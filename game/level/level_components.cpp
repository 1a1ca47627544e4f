// Publishing the level components.
#include "game/level/level_components.h"

#include "game/level/GameManager.h"

namespace velmoro {

void registerLevelComponents(engine::ComponentRegistry& registry) {
    registry.add<GameManager>("GameManager");
}

}  // namespace velmoro
