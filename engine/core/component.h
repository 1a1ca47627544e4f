// Component: the base of every behaviour attached to a scene object, and the contract of the
// callbacks the world makes.
//
// Callbacks are made only on enabled components of objects that are active in the tree:
//   awake()            once, when the component is first enabled on an object active in the tree;
//   onEnable()         every time it becomes enabled and active (right after awake the first time);
//   start()            once, just before its first physics-step or per-frame call; every start
//                      that is due runs before the physics step or frame phase that follows;
//   fixedUpdate()      every physics step (0.02 s of scaled time), before the world step;
//   onTriggerEnter / onCollisionEnter   after the world step, in a fixed order;
//   update()           every frame;
//   lateUpdate()       every frame, after every update() and the delayed calls and routines;
//   onDisable()        when it stops being enabled and active;
//   onDestroy()        once, when destroyed (at the end of the frame), if awake ran;
//   onApplicationFocus / onApplicationPause   when the app gains or loses focus or is paused.
// A frame: physics steps due -> input -> update -> delayed calls and routines -> lateUpdate ->
// render -> end of frame (destroys, then a pending scene load).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace velmoro::engine {

class SceneObject;
class Transform;
class World;
class ClassInfo;
class Collider;
struct Collision;

class Component {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    World& world() const;
    const ClassInfo& classInfo() const { return *classInfo_; }
    std::weak_ptr<char> lifetimeWatch() const { return lifetime_.watch(); }

    bool enabled() const { return enabled_; }
    // Destroyed at the end of this frame (with its object or alone): no more callbacks after it.
    bool isDestroyPending() const { return isDestroyPending_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Another component on the same object (the first of that type), or null.
    template <class T>
    T* getComponent() const;

    // Calls the method published under `method` after delaySeconds of scaled time. The call
    // happens even if the object has been deactivated meanwhile, but not once it is destroyed.
    void invoke(std::string_view method, float delaySeconds);
    // Cancels pending calls of one method, or all of this component's.
    void cancelInvoke(std::string_view method);
    void cancelInvoke();
    bool isInvoking(std::string_view method) const;

    // Starts a timed routine: it runs at once up to its first wait, then from the world's
    // routine phase. Routines end with their object's deactivation or destruction.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

  protected:
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // The defaults note that the class has no callback of its own for that phase, so that the
    // world leaves the component out of it from then on; an override never calls them.
    virtual void fixedUpdate() { idlePhases_ |= kIdleFixedUpdate; }
    virtual void update() { idlePhases_ |= kIdleUpdate; }
    virtual void lateUpdate() { idlePhases_ |= kIdleLateUpdate; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    virtual void onApplicationFocus(bool /*hasFocus*/) {}
    virtual void onApplicationPause(bool /*isPaused*/) {}

  private:
    friend class World;
    friend class SceneObject;
    friend class ContactDispatch;

    static constexpr unsigned kIdleFixedUpdate = 1;
    static constexpr unsigned kIdleUpdate = 2;
    static constexpr unsigned kIdleLateUpdate = 4;

    SceneObject* object_ = nullptr;
    const ClassInfo* classInfo_ = nullptr;
    unsigned idlePhases_ = 0;  // phases whose callback this component turned out not to have
    Lifetime lifetime_;
    std::uint64_t sequence_ = 0;  // creation order: the order of every dispatch
    bool enabled_ = true;
    bool isLive_ = false;  // listed for dispatch in the world
    bool hasAwoken_ = false;
    bool isEnabledCalled_ = false;  // onEnable ran without a matching onDisable
    bool hasStarted_ = false;
    bool isStartQueued_ = false;
    bool isDestroyPending_ = false;
};

}  // namespace velmoro::engine
