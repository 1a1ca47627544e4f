// VehicleBody: the contact rules of the player's car — which of the level's objects it may
// touch, the finish, lift and tutorial triggers, failure on touching anything unsafe, the
// hit obstacle's flash, and the camera at the end of the level.
//
// On the car's root object (the one with the Rigidbody: contacts arrive there).
//
// Name and tag rules for level authors. Before the car's first frame every active object with
// a MeshFilter in the scene (the car's own included) is tagged, by case-sensitive substrings:
//   1. name contains "stand" and its parent's name contains "Animated_Barrier" -> "obstacle";
//   2. then, in this order, the first that applies:
//      - name contains "ramp", "container", "Plane", "jump", "up" or "stand" -> "hurdle"
//        (an "obstacle" stays "obstacle");
//      - the name of its mesh contains "Finish" -> "Finish";
//      - otherwise the tag the scene gave it.
// Touching a collider tagged "hurdle" or "mine" with the body is safe; any other tag
// ("Untagged", "obstacle", "Finish", ...) fails the level. A "stand" with no parent counts
// as not under a barrier, so it becomes a "hurdle".
//
// Triggers, by the trigger object's name; the first rule that applies is the only one:
//   1. contains "Finish", level not completed: GameManager::Complete(), then `isCompleted`,
//      then `CompleteAd` (the banner) 0.5 s later — also after a failure;
//   2. contains "Lift": its object's Animator is enabled (the lift moves);
//   3. contains "brake", tutorial HUD shown: time scale 0, HUD page 0 hidden and page 1 shown,
//      the marker hidden, its parent's child 1 (the next marker) shown, pedals released;
//   4. contains "steer", HUD shown: time scale 0, page 4 shown, marker hidden, pedals
//      released, its parent's child 2 shown;
//   5. contains "camera", HUD shown: time scale 0, page 3 shown, marker hidden, pedals
//      released.
// A marker met while the tutorial HUD is hidden does nothing and stays.
//
// Collision with a solid (tag not "hurdle" / "mine") while the level is neither completed nor
// failed: `isFailed`, GameManager::Fail(), the hit object's material kept in `prop_material`
// and flashed with `alert_material` every 0.25 s until the fail panel shows, the car made
// kinematic, the nearest Animator of the hit object (or its ancestors) disabled, the banner
// back 0.5 s later (`FailAd`) and every Animator of the level disabled. The flash takes the
// hit object's MeshRenderer, or the first one below it; with none nothing flashes.
//
// End-of-level camera, every frame: failed — the level camera glides to 7.5 m above the car
// and 2 m off it on each horizontal axis, looking down at it; completed (and not failed) — it
// circles the car, 0.75 degrees a frame at first and 0.025 once the complete panel is up.
// The chase camera (CameraFollow) on the level camera is switched off when this starts, so
// that the two do not fight over the camera.
//
// "Shown" means the object is set active itself (activeSelf).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/mesh/mesh_data.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

namespace velmoro {

class VehicleBody final : public engine::Component {
  public:
    engine::Ref<engine::MeshRenderer> body_mesh;  // the car's first renderer: the camera's focus
    engine::MaterialHandle body_material;         // nothing reads it
    std::vector<engine::MeshHandle> _mesh;        // nothing reads it
    float _speedCam = 0.0f;                       // degrees a frame the completion camera turns

    // The banner back at the top, the existing one (called by name 0.5 s after the finish or
    // the failure).
    void CompleteAd();
    void FailAd();

    static void describe(engine::ClassBuilder<VehicleBody>& c);

  protected:
    void start() override;
    void update() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onCollisionEnter(const engine::Collision& collision) override;

  private:
    void tagLevelObjects();
    // Flashes the renderer between the alert material and its own until the fail panel shows.
    engine::Routine alert(engine::Ref<engine::MeshRenderer> obj);
    engine::Vec3 focusPosition() const;
};

}  // namespace velmoro
