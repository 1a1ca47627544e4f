// The game's random source, seeded once per run so that headless runs repeat exactly.
#pragma once

#include <cstdint>
#include <random>

#include "engine/math/vector.h"

namespace velmoro::engine {

class Random {
  public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
    void seed(std::uint64_t seed) { engine_.seed(seed); }

    // A float in 0..1 (both ends included).
    float value();
    // A float in min..max (both ends included).
    float range(float min, float max);
    // An int in min..max - 1; min when max <= min.
    int range(int min, int max);
    // A point inside the unit sphere, uniformly.
    Vec3 insideUnitSphere();

  private:
    std::mt19937_64 engine_;
};

}  // namespace velmoro::engine
