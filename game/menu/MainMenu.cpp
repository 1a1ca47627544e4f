// MainMenu: the class-wide state the menu hands to the gameplay scene.
#include "game/menu/MainMenu.h"

namespace velmoro {

int MainMenu::_current_level = 0;
int MainMenu::_current_vehicle = 0;
bool MainMenu::isMusic = true;
engine::Ref<MainMenu> MainMenu::instance;

}  // namespace velmoro
