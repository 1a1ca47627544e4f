// Helpers of the benchmarks that time the game beside a yardstick in the same run.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <numeric>
#include <vector>

#include <benchmark/benchmark.h>

namespace velmoro::bench {

// Seconds the work took on the wall clock.
template <class F>
double secondsOf(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

inline double sum(const std::vector<double>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0);
}

// The least of the repetitions: on a shared machine the other figures carry its noise.
inline double least(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

// A benchmark timed by hand (in microseconds) at a level's 150 static props and at four and
// sixteen times as many, with the least of its repetitions beside their median.
inline void atLevelSizes(benchmark::internal::Benchmark* b) {
    b->ArgName("static props")
        ->Arg(150)
        ->Arg(600)
        ->Arg(2400)
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime()
        ->ComputeStatistics("min", least);
}

}  // namespace velmoro::bench
