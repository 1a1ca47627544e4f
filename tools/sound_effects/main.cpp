// Writes the game's short sound effects, each made from sine partials, filtered noise and
// envelopes, and each the same file every run (fixed seeds):
//   crash.wav       the body hitting something: a low thud, a crunch and a short clank
//   mine_blast.wav  a mine going off: a deep boom under a roar that darkens as it dies, with
//                   crackle
//   finish.wav      reaching the finish: a rising four-note bell arpeggio
//   coins.wav       the complete panel counting coins: a quick run of rising tings
//   click.wav       a button: a short tick
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "tools/wav/wav_file.h"

namespace {

constexpr int kSampleRate = 22050;
constexpr double kPeak = 0.8;  // of full scale
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Signal = std::vector<double>;

Signal silence(double seconds) {
    return Signal(static_cast<std::size_t>(seconds * kSampleRate), 0.0);
}

double time(std::size_t n) {
    return static_cast<double>(n) / kSampleRate;
}

// Rises over `attack` seconds, then dies away with time constant `decay`.
double envelope(double t, double attack, double decay) {
    if (t < 0.0) return 0.0;
    const double rise = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
    return rise * std::exp(-t / decay);
}

// A sine whose frequency glides exponentially from `from` to `to` Hz with time constant `glide`.
void addSweep(Signal& s, double start, double from, double to, double glide, double gain,
              double attack, double decay) {
    double phase = 0.0;
    for (std::size_t n = 0; n < s.size(); ++n) {
        const double t = time(n) - start;
        if (t < 0.0) continue;
        const double f = to + (from - to) * std::exp(-t / glide);
        phase += kTwoPi * f / kSampleRate;
        s[n] += gain * envelope(t, attack, decay) * std::sin(phase);
    }
}

// A bell-like tone: the fundamental and two inharmonic partials that die faster.
void addBell(Signal& s, double start, double frequency, double gain, double decay) {
    const struct {
        double ratio, level, decayShare;
    } partials[] = {{1.0, 1.0, 1.0}, {2.76, 0.35, 0.45}, {5.4, 0.12, 0.25}};
    for (const auto& p : partials) {
        for (std::size_t n = 0; n < s.size(); ++n) {
            const double t = time(n) - start;
            if (t < 0.0) continue;
            s[n] += gain * p.level * envelope(t, 0.002, decay * p.decayShare) *
                    std::sin(kTwoPi * frequency * p.ratio * t);
        }
    }
}

// White noise through a one-pole low-pass whose cutoff (Hz) may change over time.
void addNoise(Signal& s, std::mt19937& random, double start, double gain, double attack,
              double decay, const std::function<double(double)>& cutoff) {
    std::normal_distribution<double> white(0.0, 1.0);
    double state = 0.0;
    for (std::size_t n = 0; n < s.size(); ++n) {
        const double t = time(n) - start;
        const double x = white(random);
        if (t < 0.0) continue;
        const double a = 1.0 - std::exp(-kTwoPi * cutoff(t) / kSampleRate);
        state += a * (x - state);
        s[n] += gain * envelope(t, attack, decay) * state;
    }
}

Signal crash() {
    std::mt19937 random(1201u);
    Signal s = silence(0.5);
    addSweep(s, 0.0, 140.0, 45.0, 0.05, 1.0, 0.002, 0.12);
    addNoise(s, random, 0.0, 2.2, 0.001, 0.05, [](double) { return 1800.0; });
    for (const double f : {523.0, 837.0, 1271.0}) addSweep(s, 0.01, f, f, 1.0, 0.12, 0.001, 0.09);
    return s;
}

Signal mineBlast() {
    std::mt19937 random(1202u);
    Signal s = silence(1.6);
    addSweep(s, 0.0, 90.0, 28.0, 0.25, 1.0, 0.004, 0.45);
    addNoise(s, random, 0.0, 2.6, 0.006, 0.35,
             [](double t) { return 200.0 + 3200.0 * std::exp(-t / 0.18); });
    // Crackle: sparse clicks that thin out.
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (std::size_t n = 0; n < s.size(); ++n) {
        const double t = time(n);
        if (unit(random) < 0.004 * std::exp(-t / 0.4)) {
            const double sign = unit(random) < 0.5 ? -1.0 : 1.0;
            for (std::size_t k = 0; k < 60 && n + k < s.size(); ++k) {
                s[n + k] += sign * 0.5 * std::exp(-static_cast<double>(k) / 12.0);
            }
        }
    }
    return s;
}

Signal finish() {
    Signal s = silence(1.1);
    const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};  // C6 E6 G6 C7
    for (int i = 0; i < 4; ++i) addBell(s, 0.09 * i, notes[i], i == 3 ? 1.0 : 0.8, 0.45);
    return s;
}

Signal coins() {
    std::mt19937 random(1204u);
    std::uniform_real_distribution<double> detune(-25.0, 25.0);
    Signal s = silence(0.85);
    for (int i = 0; i < 10; ++i) {
        const double f = 2400.0 + 60.0 * i + detune(random);
        addBell(s, 0.065 * i, f, 0.6 + 0.04 * i, 0.06);
    }
    return s;
}

Signal click() {
    std::mt19937 random(1205u);
    Signal s = silence(0.06);
    addSweep(s, 0.0, 2200.0, 1500.0, 0.01, 1.0, 0.0005, 0.008);
    addNoise(s, random, 0.0, 0.6, 0.0002, 0.003, [](double) { return 6000.0; });
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: sound_effects DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const struct {
        const char* file;
        Signal (*make)();
    } effects[] = {{"crash.wav", crash},
                   {"mine_blast.wav", mineBlast},
                   {"finish.wav", finish},
                   {"coins.wav", coins},
                   {"click.wav", click}};
    for (const auto& effect : effects) {
        const std::string path = (dir / effect.file).string();
        if (!velmoro::tools::writeWav(path, velmoro::tools::toPcm16(effect.make(), kPeak),
                                      kSampleRate)) {
            std::cerr << "sound_effects: cannot write " << path << '\n';
            return 2;
        }
    }
    return 0;
}
