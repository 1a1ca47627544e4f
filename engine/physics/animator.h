// Animator: plays a transform clip on its object, one physics step at a time (0.02 s of scaled
// time each), while it is enabled; disabled, the object holds its pose, and enabling it again
// goes on from there.
//
// Colliders on the object and on its descendants (up to a descendant with a rigid body or an
// animator of its own) form one kinematic body, whether the animator is enabled or not; an
// object with a Rigidbody uses that instead. Moved by the clip through the physics steps, the
// body carries what stands on it (a lift) and pushes what it meets (a moving barrier).
#pragma once

#include "engine/core/world.h"
#include "engine/physics/transform_clip.h"

namespace velmoro::engine {

class Animator : public Component {
  public:
    TransformClip clip;

    // Seconds played so far.
    double time() const { return time_; }

    static void describe(ClassBuilder<Animator>& c) { c.field("clip", &Animator::clip); }

  protected:
    void fixedUpdate() override;

  private:
    double time_ = 0.0;
};

}  // namespace velmoro::engine
