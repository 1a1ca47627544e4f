// MainMenu: the menu scene's manager. For now only its class-wide fields, which carry the
// player's choices from the menu to the gameplay scene; the garage, level selection and menu
// commands come with the menu's own work and add its scene fields then.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace velmoro {

class MainMenu final : public engine::Component {
  public:
    // The level to play, counting from 1 (0 until the menu sets it).
    static int _current_level;
    // The chosen car's index in the garage's order.
    static int _current_vehicle;
    // false: the gameplay scene starts with the whole audio output paused.
    static bool isMusic;
    // The live menu; null outside the menu scene.
    static engine::Ref<MainMenu> instance;
};

}  // namespace velmoro
