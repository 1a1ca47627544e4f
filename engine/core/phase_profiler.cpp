// Charging a frame's CPU time to its phases.
#include "engine/core/phase_profiler.h"

#include <time.h>

namespace velmoro::engine {

// Finds a subsystem's phase by its address in the list of assigned pairs, the earliest pair
// winning, and reads the thread's CPU clock that callers take their charges from.
void PhaseProfiler::assign(const Subsystem& subsystem, Phase phase) {
    assigned_.emplace_back(&subsystem, phase);
}

PhaseProfiler::Phase PhaseProfiler::phaseOf(const Subsystem& subsystem) const {
    for (const auto& [s, phase] : assigned_) {
        if (s == &subsystem) return phase;
    }
    return Phase::Other;
}

double PhaseProfiler::threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // 2 s and 500000000 ns give 2.5.
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace velmoro::engine
