// Publishing the camera components.
#include "game/cameras/cameras_components.h"

#include "game/cameras/BonnetCam.h"
#include "game/cameras/CamSelecter.h"
#include "game/cameras/CamSystem.h"
#include "game/cameras/CameraController.h"
#include "game/cameras/CameraFollow.h"
#include "game/cameras/CameraShake.h"
#include "game/cameras/Controller.h"
#include "game/cameras/DragMouseOrbit.h"
#include "game/cameras/PanZoom.h"
#include "game/cameras/PinchZoom.h"
#include "game/cameras/PinchZoomCustom.h"
#include "game/cameras/_smooth_cam_follow.h"
#include "game/cameras/garageOrbit.h"

namespace velmoro {

// Hands the camera component types to the registry, each under a fixed string equal to its class
// name. The strings stand apart from the classes: renaming a class leaves its string alone, while
// changing a string changes the name that scene data has to use. A further camera component needs
// its own line here to be published with the others.
void registerCamerasComponents(engine::ComponentRegistry& registry) {
    registry.add<CameraFollow>("CameraFollow");
    registry.add<CamSystem>("CamSystem");
    registry.add<CamSelecter>("CamSelecter");
    registry.add<BonnetCam>("BonnetCam");
    registry.add<CameraShake>("CameraShake");
    registry.add<_smooth_cam_follow>("_smooth_cam_follow");
    registry.add<CameraController>("CameraController");
    registry.add<Controller>("Controller");
    registry.add<garageOrbit>("garageOrbit");
    registry.add<DragMouseOrbit>("DragMouseOrbit");
    registry.add<PanZoom>("PanZoom");
    registry.add<PinchZoom>("PinchZoom");
    registry.add<PinchZoomCustom>("PinchZoomCustom");
}

}  // namespace velmoro
