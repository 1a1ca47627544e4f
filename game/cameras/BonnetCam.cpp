// Riding on the bonnet and parking off the car at the end of the level.
#include "game/cameras/BonnetCam.h"

#include "engine/core/world.h"
#include "game/level/GameManager.h"

namespace velmoro {
namespace {

constexpr engine::Vec3 kParkedPosition{1.0f, 5.0f, 1.0f};

}  // namespace

void BonnetCam::start() {
    engine::SceneObject* found = world().find("CAR_BONNET");
    bonnet = found != nullptr ? &found->transform() : nullptr;
    target = bonnet;
    if (!bonnet) return;
    transform().setParent(bonnet.get(), false);
    transform().setLocalPosition(engine::kVec3Zero);
    transform().setLocalRotation(engine::kQuatIdentity);
}

void BonnetCam::update() {
    if (!bonnet || bonnet->parent() == nullptr) return;
    const GameManager* manager = GameManager::_instance.get();
    if (manager == nullptr || !manager->isCompleted) return;
    bonnet->detach();
    bonnet->setPosition(kParkedPosition);
}

}  // namespace velmoro
