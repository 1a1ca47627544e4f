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
    virtual void physicsStep(World& /*world*/, float /*dt*/) { idleHooks_ |= kIdlePhysicsStep; }
    // The input phase, after the physics steps and before update.
    virtual void input(World& /*world*/) { idleHooks_ |= kIdleInput; }
    // After lateUpdate: draw the frame.
    virtual void render(World& /*world*/) { idleHooks_ |= kIdleRender; }
    // Last in the frame, after destroys and scene loads have taken effect.
    virtual void endOfFrame(World& /*world*/) { idleHooks_ |= kIdleEndOfFrame; }

  private:
    friend class World;

    // A hook the subsystem turned out not to have of its own is not called again.
    static constexpr unsigned kIdlePhysicsStep = 1;
    static constexpr unsigned kIdleInput = 2;
    static constexpr unsigned kIdleRender = 4;
    static constexpr unsigned kIdleEndOfFrame = 8;
    unsigned idleHooks_ = 0;
};

}  // namespace velmoro::engine
