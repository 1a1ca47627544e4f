// Components: the base behaviour and its reach into the world's scheduler.
#include "engine/core/component.h"

#include <fmt/format.h>

#include "engine/core/world.h"

namespace velmoro::engine {

Component::~Component() = default;

// object_ is null until the component has been attached to an object, so a constructor must not
// call this or world().
Transform& Component::transform() const {
    return object_->transform();
}

World& Component::world() const {
    return object_->world();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already stored, so a component that is not live, or whose object is inactive in
    // the tree, keeps the new value without the world being told.
    if (!isLive_ || isDestroyPending_ || !object_->activeInTree()) return;
    if (enabled) {
        world().componentBecameActive(*this);
    } else {
        world().componentBecameInactive(*this);
    }
}

// Takes no account of a pending destroy: a component waiting for the end of the frame can still
// answer true.
bool Component::isActiveAndEnabled() const {
    return enabled_ && object_->activeInTree();
}

void Component::invoke(std::string_view method, float delaySeconds) {
    const MethodInfo* info = classInfo_->method(method);
    // A delayed call has no argument to pass on, so a published method that takes one is treated
    // like an unknown name: a warning, and nothing scheduled.
    if (info == nullptr || info->arg != ArgKind::None) {
        world().log().warning(fmt::format("{} on '{}' has no method {}() to call later",
                                          classInfo_->name(), object_->path(), method));
        return;
    }
    world().scheduler().addCall(*this, *info, delaySeconds);
}

void Component::cancelInvoke(std::string_view method) {
    world().scheduler().cancelCalls(*this, method);
}

void Component::cancelInvoke() {
    world().scheduler().cancelCalls(*this);
}

bool Component::isInvoking(std::string_view method) const {
    return world().scheduler().hasCall(*this, method);
}

RoutineHandle Component::startRoutine(Routine routine) {
    // A routine can only run on a live component of an object active in the tree.
    if (!isLive_ || isDestroyPending_ || !object_->activeInTree()) return kNoRoutine;
    return world().scheduler().startRoutine(*this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle handle) {
    world().scheduler().stopRoutine(*this, handle);
}

void Component::stopAllRoutines() {
    world().scheduler().stopRoutines(*this);
}

}  // namespace velmoro::engine
