// Writes the engine-loop clip: an idling four-stroke engine as a seamless one-second loop,
// meant to be pitched between 0.75 (a slow idle) and 2.0 (revving) by the car's speed.
//
// Every part of the sound repeats a whole number of times in the loop — firing harmonics of
// 30 Hz, half-order roughness at multiples of 15 Hz, a 5 Hz and 15 Hz wobble of the level, and
// noise that is filtered around the loop — so the last sample runs into the first without a
// click. The output is deterministic: the same file every run.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "tools/wav/wav_file.h"

namespace {

constexpr int kSampleRate = 22050;
constexpr int kFrames = kSampleRate;  // one second
constexpr double kFiring = 30.0;      // Hz: 900 rpm of a four-cylinder four-stroke
constexpr double kPeak = 0.7;         // of full scale
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double time(int n) {
    return static_cast<double>(n) / kSampleRate;
}

// Firing harmonics with an exhaust resonance around 150 Hz, and the half orders that make the
// idle sound uneven.
std::vector<double> tone(std::mt19937& random) {
    std::uniform_real_distribution<double> phase(0.0, kTwoPi);
    struct Partial {
        double frequency;
        double amplitude;
        double phase;
    };
    std::vector<Partial> partials;
    for (int k = 1; k <= 12; ++k) {
        const double f = k * kFiring;
        const double resonance = 1.0 + 1.5 * std::exp(-std::pow((f - 150.0) / 60.0, 2.0));
        partials.push_back({f, resonance / std::pow(k, 0.9), phase(random)});
    }
    for (const auto& [f, a] :
         std::array<std::pair<double, double>, 3>{{{15.0, 0.15}, {45.0, 0.10}, {75.0, 0.06}}}) {
        partials.push_back({f, a, phase(random)});
    }
    std::vector<double> out(kFrames, 0.0);
    for (int n = 0; n < kFrames; ++n) {
        for (const Partial& p : partials) {
            out[n] += p.amplitude * std::sin(kTwoPi * p.frequency * time(n) + p.phase);
        }
    }
    return out;
}

// One-pole low-pass and high-pass over a loop: the second lap starts from the state the first
// ended in, so the filtered noise is as continuous across the seam as anywhere else.
std::vector<double> loopedNoise(std::mt19937& random) {
    std::normal_distribution<double> white(0.0, 1.0);
    std::vector<double> input(kFrames);
    for (double& x : input) x = white(random);
    const double low = 1.0 - std::exp(-kTwoPi * 1200.0 / kSampleRate);
    const double high = std::exp(-kTwoPi * 200.0 / kSampleRate);
    std::vector<double> out(kFrames);
    double lowState = 0.0;
    double highIn = 0.0;
    double highOut = 0.0;
    for (int lap = 0; lap < 2; ++lap) {
        for (int n = 0; n < kFrames; ++n) {
            lowState += low * (input[n] - lowState);
            highOut = high * (highOut + lowState - highIn);
            highIn = lowState;
            out[n] = highOut;
        }
    }
    return out;
}

std::vector<std::int16_t> engineLoop() {
    std::mt19937 random(20240601u);
    const std::vector<double> body = tone(random);
    const std::vector<double> noise = loopedNoise(random);
    double noiseSize = 0.0;
    for (double x : noise) noiseSize = std::max(noiseSize, std::fabs(x));

    std::vector<double> mix(kFrames);
    for (int n = 0; n < kFrames; ++n) {
        const double t = time(n);
        // Each firing puffs a little noise that swells quickly and dies away before the next
        // one (0 at the firing itself, so the envelope has no step).
        const double sinceFiring = t * kFiring - std::floor(t * kFiring);
        const double puff = (1.0 - std::exp(-sinceFiring / 0.04)) * std::exp(-sinceFiring / 0.2);
        const double wobble =
            1.0 + 0.12 * std::sin(kTwoPi * 15.0 * t) + 0.06 * std::sin(kTwoPi * 5.0 * t + 1.0);
        mix[n] = wobble * (body[n] + 0.9 * puff * noise[n] / noiseSize);
    }
    return velmoro::tools::toPcm16(mix, kPeak);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: engine_loop OUT.wav\n";
        return 2;
    }
    if (!velmoro::tools::writeWav(argv[1], engineLoop(), kSampleRate)) {
        std::cerr << "engine_loop: cannot write " << argv[1] << '\n';
        return 2;
    }
    return 0;
}
