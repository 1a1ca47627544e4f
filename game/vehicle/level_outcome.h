// What the car's rules do to the level and its objects: the steps the collision, mine,
// finish and airborne rules share.
#pragma once

#include <string_view>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace velmoro {

class GameManager;

// The gameplay scene's name: the airborne rule runs only there.
inline constexpr std::string_view kGamePlayScene = "GamePlay";

// Set active itself: what the rules call "shown".
bool isShown(const engine::SceneObject* object);
// Shows or hides a child by index, when there is one.
void setChildActive(engine::SceneObject* parent, int index, bool isActive);
// Makes the nearest rigid body on the object or its ancestors kinematic: it freezes in place.
void freezeBody(engine::SceneObject* object);
// Switches off the chase camera on the level camera, so that nothing else moves it.
void stopChaseCamera(const GameManager& manager);
// Shows the existing banner at the top again, through the ad manager when there is one.
void showBannerAgain();

}  // namespace velmoro
