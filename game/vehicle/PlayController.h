// PlayController: hands the player's car to the camera system, and makes the first object
// tagged "Collision" that the car touches blink (through OnBlink).
//
// On the car's root object. Before its first frame: CamSystem::Instance's Target = this
// object's transform, when there is a camera system. On a collision with an object tagged
// "Collision": `CollisionObject` = that object; the first time only, OnBlink::Instance blinks
// it and `collisionEnable` is set for the rest of the level.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collision.h"

namespace velmoro {

class PlayController final : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> CollisionObject;  // the last "Collision" object touched
    bool collisionEnable = false;                      // true once the first blink started

    static void describe(engine::ClassBuilder<PlayController>& c);

  protected:
    void start() override;
    void onCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace velmoro
