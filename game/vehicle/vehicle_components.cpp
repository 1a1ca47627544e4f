// Publishing the vehicle components.
#include "game/vehicle/vehicle_components.h"

#include "game/vehicle/CarBase.h"
#include "game/vehicle/CarColor.h"
#include "game/vehicle/CarComponents.h"
#include "game/vehicle/EngineSound.h"
#include "game/vehicle/OnBlink.h"
#include "game/vehicle/PlayController.h"
#include "game/vehicle/VehicleBody.h"
#include "game/vehicle/WHeel.h"
#include "game/vehicle/WHeelGroup.h"
#include "game/vehicle/mine.h"

namespace velmoro {

// Enters the vehicle component classes in the given registry, each under a string equal to its
// class name, capitals included, as in "WHeel" and "mine". The strings are separate from the
// classes, so renaming a class leaves its registered name as it was until the string changes too.
void registerVehicleComponents(engine::ComponentRegistry& registry) {
    registry.add<CarBase>("CarBase");
    registry.add<WHeelGroup>("WHeelGroup");
    registry.add<WHeel>("WHeel");
    registry.add<VehicleBody>("VehicleBody");
    registry.add<mine>("mine");
    registry.add<PlayController>("PlayController");
    registry.add<OnBlink>("OnBlink");
    registry.add<EngineSound>("EngineSound");
    registry.add<CarColor>("CarColor");
    registry.add<CarComponents>("CarComponents");
}

}  // namespace velmoro
