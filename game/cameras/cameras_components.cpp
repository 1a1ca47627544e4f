// Publishing the camera components.
#include "game/cameras/cameras_components.h"

#include "game/cameras/BonnetCam.h"
#include "game/cameras/CamSelecter.h"
#include "game/cameras/CamSystem.h"
#include "game/cameras/CameraFollow.h"
#include "game/cameras/CameraShake.h"

namespace velmoro {

void registerCamerasComponents(engine::ComponentRegistry& registry) {
    registry.add<CameraFollow>("CameraFollow");
    registry.add<CamSystem>("CamSystem");
    registry.add<CamSelecter>("CamSelecter");
    registry.add<BonnetCam>("BonnetCam");
    registry.add<CameraShake>("CameraShake");
}

}  // namespace velmoro
