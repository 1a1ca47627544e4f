// Publishing the menu components.
#include "game/menu/menu_components.h"

#include "game/menu/ButtonClickSound.h"
#include "game/menu/Inro.h"
#include "game/menu/MainMenu.h"
#include "game/menu/ShareApp.h"
#include "game/menu/deepbar.h"
#include "game/menu/oneDayReward.h"

namespace velmoro {

// Adds six component classes to the registry under the names scene data refers to them by, so a
// string changed here alone would no longer match the scenes that use it.
void registerMenuComponents(engine::ComponentRegistry& registry) {
    registry.add<MainMenu>("MainMenu");
    registry.add<ShareApp>("ShareApp");
    registry.add<Inro>("Inro");
    registry.add<deepbar>("deepbar");
    registry.add<oneDayReward>("oneDayReward");
    registry.add<ButtonClickSound>("ButtonClickSound");
}

}  // namespace velmoro
