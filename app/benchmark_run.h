// `velmoro --benchmark`: a fixed drive through a shipped level, timed frame by frame, with the
// main thread's CPU time per phase and the peak memory printed at the end.
#pragma once

#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/core/phase_profiler.h"

namespace velmoro {

struct GameSubsystems;

// The level the drive goes through unless another is given, and the drive: a script of timed
// key presses.
inline constexpr int kBenchmarkLevel = 3;
std::string benchmarkDriveScript();

// A fresh folder for a benchmark's progress and log, gone with the object.
class ScratchDataDir {
  public:
    ScratchDataDir();
    ScratchDataDir(const ScratchDataDir&) = delete;
    ScratchDataDir& operator=(const ScratchDataDir&) = delete;
    ~ScratchDataDir();
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

class BenchmarkRun {
  public:
    // Charges the phases of the world's subsystems.
    explicit BenchmarkRun(const GameSubsystems& subsystems);

    engine::PhaseProfiler& profiler() { return profiler_; }
    // One frame of the main loop as the player waits for it (swap and pacing included).
    void addFrame(std::chrono::steady_clock::duration length) { frames_.push_back(length); }
    // Frame-time percentiles, CPU milliseconds per frame by phase, and the peak resident memory.
    void print(std::ostream& out, int level, bool isHeadless) const;

  private:
    engine::PhaseProfiler profiler_;
    std::vector<std::chrono::steady_clock::duration> frames_;
};

}  // namespace velmoro
