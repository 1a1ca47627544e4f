// Publishing the menu components.
#include "game/menu/menu_components.h"

#include "game/menu/MainMenu.h"

namespace velmoro {

void registerMenuComponents(engine::ComponentRegistry& registry) {
    registry.add<MainMenu>("MainMenu");
}

}  // namespace velmoro
