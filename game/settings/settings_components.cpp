// Publishing the settings components.
#include "game/settings/settings_components.h"

#include "game/settings/SettingsPanel.h"

namespace velmoro {

void registerSettingsComponents(engine::ComponentRegistry& registry) {
    registry.add<SettingsPanel>("SettingsPanel");
}

}  // namespace velmoro
