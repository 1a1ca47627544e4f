// PhaseProfiler: where a world's frames spend the main thread's CPU time, by phase: the physics
// world's steps, the game's component callbacks, the widgets, the 3D picture, and the rest.
// Given to a World (World::setProfiler) it is charged as frames run; without one the frame
// reads no clocks.
#pragma once

#include <array>
#include <vector>

namespace velmoro::engine {

class Subsystem;

class PhaseProfiler {
  public:
    enum class Phase { Physics, Game, Ui, Render, Other };
    static constexpr int kPhaseCount = 5;

    // The subsystem's calls count toward phase; the calls of subsystems not named count as
    // Other.
    void assign(const Subsystem& subsystem, Phase phase);
    Phase phaseOf(const Subsystem& subsystem) const;

    // Seconds of this thread's CPU time charged to phase so far.
    double seconds(Phase phase) const { return seconds_[static_cast<std::size_t>(phase)]; }
    void charge(Phase phase, double seconds) {
        seconds_[static_cast<std::size_t>(phase)] += seconds;
    }

    // This thread's CPU time so far, in seconds.
    static double threadCpuSeconds();

  private:
    std::vector<std::pair<const Subsystem*, Phase>> assigned_;
    std::array<double, kPhaseCount> seconds_{};
};

}  // namespace velmoro::engine
