// Controller: a free-look drift. Its object flies forward at a constant speed; while the
// primary pointer button is held, horizontal input (a finger's drag, or the "Horizontal" axis)
// turns it up to 45 degrees to either side, and once the button is let go it eases back to its
// rest orientation. checkBoundary keeps a rigid body inside the visible part of the screen.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/math/vector.h"
#include "engine/physics/rigidbody.h"

namespace velmoro {

class Controller final : public engine::Component {
  public:
    // --- Scene data ---------------------------------------------------------------------------
    // Forward speed in metres per second; also the turn gain (degrees per unit of input) and
    // the rate of the ease back.
    float speed = 100.0f;
    engine::Ref<engine::Rigidbody> rb;  // the body checkBoundary moves

    // --- State -------------------------------------------------------------------------------
    float y = 0.0f;  // the turn angle in degrees, about the vertical axis

    // Moves rb to newPos, brought inside the main camera's picture with margins of 4 % of its
    // width at the left and right and 7 % of its height at the top and bottom (at newPos's
    // depth). Nothing happens without a main camera or a body.
    void checkBoundary(const engine::Vec3& newPos);

    static void describe(engine::ClassBuilder<Controller>& c);

  protected:
    void update() override;
};

}  // namespace velmoro
