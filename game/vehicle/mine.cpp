// The mine rule.
#include "game/vehicle/mine.h"

#include "engine/core/scene_object.h"
#include "game/level/GameManager.h"
#include "game/vehicle/level_outcome.h"

namespace velmoro {
namespace {

// Turns the player's entry into the trigger into a failed level, in one pass from tag filter to
// frozen car.
constexpr int kEffectChild = 2;

}  // namespace

void mine::onTriggerEnter(engine::Collider& other) {
    if (!other.object().compareTag("Player")) return;
    // Comes before the manager check, so the effect does not depend on there being a manager.
    setChildActive(object().parent(), kEffectChild, true);
    GameManager* manager = GameManager::_instance.get();
    if (manager == nullptr) return;
    stopChaseCamera(*manager);
    manager->setFailReason(GameManager::FailReason::Mine);
    manager->isFailed = true;
    manager->Fail();
    freezeBody(manager->_vehicles.get());
}

}  // namespace velmoro
