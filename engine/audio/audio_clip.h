// AudioClip: a sound loaded from a WAV file under content/sounds, shared by every source that
// plays it, and how scene data names one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/reflection.h"

namespace velmoro::engine {

// A clip that cannot be loaded: the message names the clip and what is wrong.
class AudioError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class AudioClip {
  public:
    // samples: 16-bit, channels interleaved; channels is 1 or 2.
    AudioClip(std::string path, int sampleRate, int channels, std::vector<std::int16_t> samples);

    // The name scene data uses: "sounds/engine_loop".
    const std::string& path() const { return path_; }
    int sampleRate() const { return sampleRate_; }  // frames per second
    int channels() const { return channels_; }
    const std::vector<std::int16_t>& samples() const { return samples_; }
    std::size_t frames() const { return samples_.size() / static_cast<std::size_t>(channels_); }
    float lengthSeconds() const { return lengthSeconds_; }

  private:
    std::string path_;
    int sampleRate_;
    int channels_;
    std::vector<std::int16_t> samples_;
    float lengthSeconds_;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

// Reads a WAV file of any format SDL reads (PCM, float, ADPCM, ...), as 16-bit mono or stereo
// at its own rate; throws AudioError naming the file.
AudioClipRef loadWavFile(const std::filesystem::path& file, std::string clipPath);

// Scene data names a clip by its path under content without the extension ("sounds/engine_loop"
// or {"clip": "sounds/engine_loop"}); null for none. The clip is loaded (once) through the
// world's AudioSystem while the scene loads, so a missing or broken file fails the load.
template <>
struct FieldCodec<AudioClipRef> {
    static void load(AudioClipRef& out, const DataValue& v, LoadContext& ctx);
    static void remap(AudioClipRef&, const RemapContext&) {}
    static DataValue dump(const AudioClipRef& clip);
};

}  // namespace velmoro::engine
