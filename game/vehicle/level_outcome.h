// What the car's contact rules do to the level when it ends: the steps shared by the
// collision, mine and finish rules.
#pragma once

#include <string_view>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace velmoro {

class GameManager;

// The scene name in which the airborne rule runs.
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
