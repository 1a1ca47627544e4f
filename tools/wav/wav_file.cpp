// The WAV writer.
#include "tools/wav/wav_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace velmoro::tools {
namespace {

// Sound samples pass through here in two steps: toPcm16 scales a signal to 16-bit values, and
// writeWav puts a 44-byte header and those values into a file. Numbers go out lowest byte first
// whatever the machine's own order, so 22050 in four bytes becomes 22 56 00 00 in hex.
void putLittleEndian(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

}  // namespace

bool writeWav(const std::string& path, const std::vector<std::int16_t>& samples, int sampleRate) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    out.write("RIFF", 4);
    // Counts what follows this field: the 44 header bytes less the first 8, plus the data.
    putLittleEndian(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    putLittleEndian(out, 16, 4);  // format chunk size
    putLittleEndian(out, 1, 2);   // PCM
    putLittleEndian(out, 1, 2);   // channels
    putLittleEndian(out, rate, 4);
    putLittleEndian(out, rate * 2, 4);  // bytes per second
    putLittleEndian(out, 2, 2);         // bytes per frame
    putLittleEndian(out, 16, 2);        // bits per sample
    out.write("data", 4);
    putLittleEndian(out, dataBytes, 4);
    for (std::int16_t s : samples) putLittleEndian(out, static_cast<std::uint16_t>(s), 2);
    // Closing flushes the buffered bytes, so a late write error still shows in the result.
    out.close();
    return static_cast<bool>(out);
}

std::vector<std::int16_t> toPcm16(const std::vector<double>& signal, double peak) {
    double loudest = 0.0;
    for (double x : signal) loudest = std::max(loudest, std::fabs(x));
    std::vector<std::int16_t> samples(signal.size());
    // Silence stays all zeros and avoids a division by zero.
    if (loudest == 0.0) return samples;
    for (std::size_t n = 0; n < signal.size(); ++n) {
        // With peak 0.8 the loudest sample becomes 26214 or -26214.
        samples[n] = static_cast<std::int16_t>(std::lround(signal[n] / loudest * peak * 32767.0));
    }
    return samples;
}

}  // namespace velmoro::tools
