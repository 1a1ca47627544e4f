// Writing mono 16-bit PCM WAV files, for the tools that make the game's sounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmoro::tools {

// Writes the samples as a mono, 16-bit PCM WAV file; false when the file cannot be written.
bool writeWav(const std::string& path, const std::vector<std::int16_t>& samples, int sampleRate);

// Scales the signal so that its loudest sample reaches `peak` of full scale, as 16-bit samples.
std::vector<std::int16_t> toPcm16(const std::vector<double>& signal, double peak);

}  // namespace velmoro::tools
