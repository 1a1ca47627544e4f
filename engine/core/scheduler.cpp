// Delayed calls and timed routines.
#include "engine/core/scheduler.h"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace velmoro::engine {

// Holds delayed calls and coroutine frames and advances both from run, calls first. Calls leave
// their list before they are made, while routines stay listed and are only flagged when they stop
// or finish. runDepth_ is above zero while routines may be resuming, and sweep frees frames only
// once it is back at zero, since destroying a coroutine that is executing is undefined. Frames
// still held at the end are destroyed here.
Scheduler::~Scheduler() {
    for (auto& r : routines_) r->handle.destroy();
}

void Scheduler::addCall(Component& owner, const MethodInfo& method, float delaySeconds) {
    // A negative delay counts as zero: at time 12.0, a delay of -1 gives due 12.0. The raw owner
    // pointer serves comparisons; the call itself goes through the Ref.
    calls_.push_back(Call{&owner, Ref<Component>(owner), &method,
                          time_.time() + std::max(0.0f, delaySeconds), nextOrder_++});
}

void Scheduler::cancelCalls(const Component& owner, std::string_view method) {
    std::erase_if(calls_,
                  [&](const Call& c) { return c.owner == &owner && c.method->name == method; });
}

void Scheduler::cancelCalls(const Component& owner) {
    std::erase_if(calls_, [&](const Call& c) { return c.owner == &owner; });
}

bool Scheduler::hasCall(const Component& owner, std::string_view method) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
        return c.owner == &owner && c.method->name == method;
    });
}

RoutineHandle Scheduler::startRoutine(Component& owner, Routine routine) {
    auto running = std::make_unique<RunningRoutine>();
    running->owner = &owner;
    running->target = Ref<Component>(owner);
    running->id = nextRoutine_++;
    running->handle = routine.release();
    // An empty Routine is dropped before it is listed, though its id has been used up.
    if (!running->handle) return kNoRoutine;
    RunningRoutine& r = *running;
    routines_.push_back(std::move(running));
    const RoutineHandle id = r.id;
    // The routine runs at once up to its first wait. It may start or stop routines meanwhile,
    // so nothing refers to `r` after this call without finding it again.
    ++runDepth_;
    const bool isRunning = resume(r);
    --runDepth_;
    // The entry still exists, since it sits on the heap and no sweep runs while runDepth_ is above
    // zero.
    if (!isRunning) r.isStopped = true;
    if (runDepth_ == 0) sweep();
    return id;
}

void Scheduler::stopRoutine(const Component& owner, RoutineHandle handle) {
    for (auto& r : routines_) {
        // Only flagged, because a routine may be stopping itself and its frame must outlive the
        // resume in progress.
        if (r->owner == &owner && r->id == handle) r->isStopped = true;
    }
    if (runDepth_ == 0) sweep();
}

void Scheduler::stopRoutines(const Component& owner) {
    for (auto& r : routines_) {
        if (r->owner == &owner) r->isStopped = true;
    }
    if (runDepth_ == 0) sweep();
}

std::size_t Scheduler::runningRoutineCount() const {
    return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(),
                                                  [](const auto& r) { return !r->isStopped; }));
}

void Scheduler::forget(const Component& owner) {
    cancelCalls(owner);
    stopRoutines(owner);
}

bool Scheduler::resume(RunningRoutine& r) {
    r.handle.resume();
    auto& promise = r.handle.promise();
    // Tested before done(), because a routine that threw also ends at its final suspend point.
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            log_.error(
                fmt::format("a routine of '{}' stopped: {}", r.owner->object().path(), e.what()));
        } catch (...) {
            log_.error(fmt::format("a routine of '{}' stopped", r.owner->object().path()));
        }
        return false;
    }
    if (r.handle.done()) return false;
    markWaitStart(r);
    return true;
}

void Scheduler::markWaitStart(RunningRoutine& r) {
    const RoutineWait& wait = r.handle.promise().wait;
    r.waitStart = wait.kind == RoutineWait::Kind::RealSeconds ? time_.unscaledTime() : time_.time();
    r.waitFrame = time_.frameCount();
}

bool Scheduler::isWaitOver(const RunningRoutine& r) const {
    // Every wait lasts at least until the next frame.
    if (time_.frameCount() <= r.waitFrame) return false;
    const RoutineWait& wait = r.handle.promise().wait;
    constexpr double kSlack = 1e-6;  // frame times summed in floating point
    switch (wait.kind) {
        case RoutineWait::Kind::ScaledSeconds:
            // With waitStart 10.0 and a wait of 0.25, a time of 10.2499995 already passes:
            // 0.2499995 + 0.000001 is above 0.25.
            return time_.time() - r.waitStart + kSlack >= wait.seconds;
        case RoutineWait::Kind::RealSeconds:
            return time_.unscaledTime() - r.waitStart + kSlack >= wait.seconds;
        case RoutineWait::Kind::Until:
            // Calling an empty std::function would throw, so a missing condition counts as met.
            return !wait.condition || wait.condition();
        case RoutineWait::Kind::NextFrame:
        case RoutineWait::Kind::None:
            return true;
    }
    return true;
}

void Scheduler::run() {
    const double now = time_.time();
    std::vector<Call> due;
    for (const Call& c : calls_) {
        if (c.due <= now) due.push_back(c);
    }
    if (!due.empty()) {
        // Removed before the calls are made, so a method that schedules itself again adds a fresh
        // entry for a later run.
        std::erase_if(calls_, [now](const Call& c) { return c.due <= now; });
        std::sort(due.begin(), due.end(), [](const Call& a, const Call& b) {
            // Calls with equal due times run in the order they were added.
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        for (const Call& c : due) {
            if (Component* target = c.target.get()) c.method->call(*target, BindArg{});
        }
    }

    ++runDepth_;
    // Routines started during this loop land past count; startRoutine has already run them to
    // their first wait.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        RunningRoutine& r = *routines_[i];
        if (r.isStopped || !r.target) continue;
        if (!isWaitOver(r)) continue;
        if (!resume(*routines_[i])) routines_[i]->isStopped = true;
    }
    --runDepth_;
    sweep();
}

void Scheduler::sweep() {
    std::erase_if(routines_, [](const std::unique_ptr<RunningRoutine>& r) {
        if (!r->isStopped && r->target) return false;
        // This also runs the destructors of locals still alive in the suspended routine.
        r->handle.destroy();
        return true;
    });
}

}  // namespace velmoro::engine
