// Animators: a clip's pose each physics step.
#include "engine/physics/animator.h"

namespace velmoro::engine {

// Advances the clip by one fixed step and writes the sampled pose as a local one; an empty clip
// returns before time moves, and a channel the clip lacks stays untouched.
void Animator::fixedUpdate() {
    if (clip.keys.empty()) return;
    time_ += world().time().fixedDeltaTime();
    const TransformKey pose = clip.sample(time_);
    if (clip.hasPosition && clip.hasRotation) {
        transform().setLocalPositionAndRotation(pose.position, pose.rotation);
    } else if (clip.hasPosition) {
        transform().setLocalPosition(pose.position);
    } else if (clip.hasRotation) {
        transform().setLocalRotation(pose.rotation);
    }
}

}  // namespace velmoro::engine
