// Scheduler: delayed calls by method name and timed routines, both waiting in scaled time
// unless they say otherwise, run in the frame's phase after update.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace velmoro::engine {

class Component;
class Log;
class Time;
struct MethodInfo;

class Scheduler {
  public:
    Scheduler(const Time& time, Log& log) : time_(time), log_(log) {}
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    void addCall(Component& owner, const MethodInfo& method, float delaySeconds);
    void cancelCalls(const Component& owner, std::string_view method);
    void cancelCalls(const Component& owner);
    bool hasCall(const Component& owner, std::string_view method) const;
    std::size_t pendingCallCount() const { return calls_.size(); }

    RoutineHandle startRoutine(Component& owner, Routine routine);
    void stopRoutine(const Component& owner, RoutineHandle handle);
    void stopRoutines(const Component& owner);
    std::size_t runningRoutineCount() const;

    // Runs the delayed calls that are due, then resumes the routines whose wait is over.
    void run();
    // Frees what belongs to a component that is going away (no call, no resume).
    void forget(const Component& owner);

  private:
    struct Call {
        const Component* owner;
        Ref<Component> target;
        const MethodInfo* method;
        double due;  // scaled time
        std::uint64_t order;
    };
    struct RunningRoutine {
        const Component* owner;
        Ref<Component> target;
        RoutineHandle id;
        Routine::Handle handle;
        double waitStart = 0.0;  // in the wait's own time base
        std::int64_t waitFrame = 0;
        bool isStopped = false;
    };

    // Resumes until the next wait; false when the routine has finished.
    bool resume(RunningRoutine& r);
    bool isWaitOver(const RunningRoutine& r) const;
    void markWaitStart(RunningRoutine& r);
    void sweep();

    const Time& time_;
    Log& log_;
    std::vector<Call> calls_;
    std::vector<std::unique_ptr<RunningRoutine>> routines_;
    std::uint64_t nextOrder_ = 1;
    RoutineHandle nextRoutine_ = 1;
    int runDepth_ = 0;
};

}  // namespace velmoro::engine
