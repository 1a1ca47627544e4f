// Clips: WAV decoding through SDL and the scene-data codec.
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cstring>

#include <SDL.h>
#include <fmt/format.h>

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"

namespace velmoro::engine {

// Turns WAV files into 16-bit interleaved samples through SDL, and converts clip references to and
// from scene data. A scene load goes from the codec to the world's AudioSystem, whose loadClip
// calls loadWavFile when the clip is not cached yet. The finished clip is shared as const, and
// failures travel as AudioError until the codec passes their text to the load context. The length
// is computed from frames(), so samples_ and channels_ must stay declared before lengthSeconds_.
AudioClip::AudioClip(std::string path, int sampleRate, int channels,
                     std::vector<std::int16_t> samples)
    : path_(std::move(path)),
      sampleRate_(sampleRate),
      channels_(channels),
      samples_(std::move(samples)),
      lengthSeconds_(static_cast<float>(frames()) / static_cast<float>(sampleRate)) {}

AudioClipRef loadWavFile(const std::filesystem::path& file, std::string clipPath) {
    // Reads clipPath by reference, so clipPath may only be moved from after the last possible
    // failure.
    const auto fail = [&](std::string_view why) {
        return AudioError(
            fmt::format("cannot load the clip '{}' from {}: {}", clipPath, file.string(), why));
    };
    SDL_RWops* stream = SDL_RWFromFile(file.string().c_str(), "rb");
    if (stream == nullptr) throw fail(SDL_GetError());
    SDL_AudioSpec wave{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close the stream, also when loading fails.
    if (SDL_LoadWAV_RW(stream, 1, &wave, &data, &length) == nullptr) throw fail(SDL_GetError());
    const std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> wav(data, &SDL_FreeWAV);
    if (wave.freq <= 0 || wave.channels == 0) throw fail("it has no sample rate or channels");

    // More than two channels are mixed down: stereo is all a game clip needs.
    const Uint8 channels = std::min<Uint8>(wave.channels, 2);
    SDL_AudioCVT cvt{};
    if (SDL_BuildAudioCVT(&cvt, wave.format, wave.channels, wave.freq, AUDIO_S16SYS, channels,
                          wave.freq) < 0) {
        throw fail(SDL_GetError());
    }
    // SDL converts in place, so the buffer needs room for the largest intermediate form, not just
    // for the input.
    std::vector<Uint8> buffer(static_cast<std::size_t>(length) *
                              static_cast<std::size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(buffer.data(), data, length);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) < 0) throw fail(SDL_GetError());
    // 1600 bytes of four-channel float are 100 frames, which come out as 400 bytes of 16-bit
    // stereo.
    const std::size_t bytes = cvt.needed != 0 ? static_cast<std::size_t>(cvt.len_cvt) : length;

    const std::size_t frameBytes = sizeof(std::int16_t) * channels;
    // At least one whole frame keeps the clip's length above zero, which AudioSource::advance
    // needs for its fmod.
    if (bytes < frameBytes) throw fail("it holds no sound");
    std::vector<std::int16_t> samples(bytes / sizeof(std::int16_t));
    std::memcpy(samples.data(), buffer.data(), samples.size() * sizeof(std::int16_t));
    // Drops a trailing partial frame: 7 stereo samples become 6.
    samples.resize(samples.size() - samples.size() % channels);
    return std::make_shared<const AudioClip>(std::move(clipPath), wave.freq, channels,
                                             std::move(samples));
}

void FieldCodec<AudioClipRef>::load(AudioClipRef& out, const DataValue& v, LoadContext& ctx) {
    if (v.isNull()) {
        out.reset();
        return;
    }
    const std::string path = readPath(v, ctx, "clip");
    AudioSystem* audio = ctx.world().subsystem<AudioSystem>();
    if (audio == nullptr) {
        ctx.fail(fmt::format("cannot load the clip '{}': this run has no audio system", path));
    }
    try {
        out = audio->loadClip(path);
    } catch (const AudioError& e) {
        ctx.fail(e.what());
    }
}

DataValue FieldCodec<AudioClipRef>::dump(const AudioClipRef& clip) {
    return clip ? DataValue(clip->path()) : DataValue();
}

}  // namespace velmoro::engine
