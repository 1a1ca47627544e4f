// BonnetCam: a camera that rides on the car's bonnet object ("CAR_BONNET") and is put off the
// car, bonnet and all, once the level is complete.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace velmoro {

class BonnetCam final : public engine::Component {
  protected:
    // Finds "CAR_BONNET" among the active objects and becomes its child at its origin, facing
    // its forward. Without one the camera stays where it is and does nothing after.
    // Then pitches its lens (the first Camera below it) so that the car's own body, measured
    // from its meshes' triangles ahead of the lens, reaches kBonnetAim up the picture, lifting
    // the lens over a bonnet too long or tall for that: every car shows some bonnet and none
    // more than the bottom kBonnetShare.
    void start() override;
    // Once the level is complete: detaches the bonnet from the car and parks it, with the
    // camera, at (1, 5, 1). Once only: the bonnet has no parent after.
    void update() override;

  public:
    static constexpr float kBonnetShare = 0.2f;  // of the picture's height, from the bottom
    static constexpr float kBonnetAim = 0.15f;   // where the bonnet's top is put

  private:
    void aimLens();

    engine::Ref<engine::Transform> bonnet;
    engine::Ref<engine::Transform> target;  // the same object as bonnet
    bool en = false;                        // kept under its name; nothing reads it
};

}  // namespace velmoro
