// mine: a mine's trigger volume, which fails the level when the player's car drives into it.
//
// When a collider tagged "Player" enters, whatever the state of the level (also after a
// completion or an earlier failure): the mine's effect (child 2 of the mine's parent) is
// shown, the chase camera stops following, `isFailed` is set and GameManager::Fail() called,
// and the car (`_vehicles`) is made kinematic. It starts no flash, stops no animators and
// does not bring the banner back. The mine's solid, if it has one, is tagged "mine" so that
// touching it with the body is not a failure by itself.
#pragma once

#include "engine/core/component.h"
#include "engine/physics/collider.h"

namespace velmoro {

class mine final : public engine::Component {
  protected:
    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace velmoro
