// The benchmark's drive and its report.
#include "app/benchmark_run.h"

#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>

#include <fmt/format.h>

#include "game/world/game_world.h"

namespace velmoro {

// Supplies the scripted drive, a temporary folder for its data, and the timing report. A
// BenchmarkRun ties subsystems to profiler phases when it is built, gathers frame lengths while
// the loop runs, and turns both into figures in print. Printing comes last, since the averages
// divide the profiler's totals by the number of frames gathered.
std::string benchmarkDriveScript() {
    // Level 3's course: full throttle down the first straight, full right lock through the
    // corner, straight on into the slot, where the finish brakes the car; then the complete
    // panel and the camera circling the car until 16 s of play.
    return "key-down UpArrow\n"
           "@4.0 key-down RightArrow\n"
           "@5.4 key-up RightArrow\n"
           "@6.5 key-up UpArrow\n"
           "@16 quit\n";
}

ScratchDataDir::ScratchDataDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmoro-benchmark-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so pattern holds the real folder once
    // this succeeds.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a folder for the benchmark's progress in " +
                                 std::filesystem::temp_directory_path().string());
    }
    path_ = pattern;
}

ScratchDataDir::~ScratchDataDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor; what
    // could not be removed stays behind.
    std::filesystem::remove_all(path_, ignored);
}

BenchmarkRun::BenchmarkRun(const GameSubsystems& subsystems) {
    using Phase = engine::PhaseProfiler::Phase;
    if (subsystems.physics != nullptr) profiler_.assign(*subsystems.physics, Phase::Physics);
    // The events subsystem shares the UI phase, so both add to one printed figure.
    if (subsystems.events != nullptr) profiler_.assign(*subsystems.events, Phase::Ui);
    if (subsystems.ui != nullptr) profiler_.assign(*subsystems.ui, Phase::Ui);
    if (subsystems.render != nullptr) profiler_.assign(*subsystems.render, Phase::Render);
}

void BenchmarkRun::print(std::ostream& out, int level, bool isHeadless) const {
    // Past this point ms has an element, which the percentile index, ms.back() and the division by
    // count need.
    if (frames_.empty()) return;
    std::vector<double> ms;
    ms.reserve(frames_.size());
    for (const auto& f : frames_)
        ms.push_back(std::chrono::duration<double, std::milli>(f).count());
    std::sort(ms.begin(), ms.end());
    const auto at = [&ms](double share) {
        // Nearest rank in the sorted times: with 10 frames, 0.95 gives 0.95 * 9 + 0.5 = 9.05, so
        // index 9, the slowest.
        return ms[static_cast<std::size_t>(share * static_cast<double>(ms.size() - 1) + 0.5)];
    };
    const auto count = static_cast<double>(ms.size());
    const auto perFrame = [&](engine::PhaseProfiler::Phase p) {
        return profiler_.seconds(p) * 1000.0 / count;
    };
    using Phase = engine::PhaseProfiler::Phase;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    out << fmt::format("velmoro benchmark: level {}, {} frames, {}\n", level, ms.size(),
                       isHeadless ? "headless" : "in a window");
    out << fmt::format("frame time (ms): p50 {:.3f}  p95 {:.3f}  p99 {:.3f}  max {:.3f}\n", at(0.5),
                       at(0.95), at(0.99), ms.back());
    out << fmt::format(
        "CPU per frame, main thread (ms): physics {:.3f}  game {:.3f}  UI {:.3f}  render {:.3f}  "
        "other {:.3f}\n",
        perFrame(Phase::Physics), perFrame(Phase::Game), perFrame(Phase::Ui),
        perFrame(Phase::Render), perFrame(Phase::Other));
    // Linux reports ru_maxrss in KiB, hence one division by 1024 for MiB.
    out << fmt::format("peak memory: {:.1f} MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
}

}  // namespace velmoro
