// Subsystem: an engine service (physics, input, rendering, audio, scripted input, ...) that
// the world calls at its fixed places in every frame.
#pragma once

namespace velmoro::engine {

class World;

class Subsystem {
  public:
    virtual ~Subsystem() = default;

    // The world step of one physics step, after every component's fixedUpdate; contact
    // events are delivered from here, after the step.
    virtual void physicsStep(World& /*world*/, float /*dt*/) {}
    // The input phase, after the physics steps and before update.
    virtual void input(World& /*world*/) {}
    // After lateUpdate: draw the frame.
    virtual void render(World& /*world*/) {}
    // Last in the frame, after destroys and scene loads have taken effect.
    virtual void endOfFrame(World& /*world*/) {}
};

}  // namespace velmoro::engine
