// OpenAlOutput: the sound that reaches the speakers, through OpenAL Soft — one AL source per
// playing AudioSource, one AL buffer per clip. Without one the AudioSystem runs silent with
// the same state, so nothing here decides what is playing: it only follows what it is told.
//
// One output at a time: its context is made current when it opens. Positions and directions
// are in the game's left-handed world (z forward) and turned into OpenAL's right-handed one.
#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <AL/alc.h>

#include "engine/audio/audio_clip.h"
#include "engine/math/vector.h"

namespace velmoro::engine {

// What one AL source should be doing; applying it again changes only what differs.
struct VoiceState {
    enum class Play { Stopped, Playing, Paused };
    AudioClipRef clip;
    Play play = Play::Stopped;
    std::uint64_t playCount = 0;  // a new value while playing starts the clip from the top
    float gain = 1.0f;
    float pitch = 1.0f;
    bool isLooping = false;
    bool isSpatial = false;  // false: heard as it is, wherever the listener is
    Vec3 position{0.0f};
    float offset = 0.0f;  // s into the clip, where a source that was not running picks up
};

class OpenAlOutput {
  public:
    // The system's default device; null, with the reason in whyNot, when there is none (no
    // sound card, no server) — the caller then runs silent.
    static std::unique_ptr<OpenAlOutput> openDevice(std::string& whyNot);
    struct OpenedDevice {
        std::unique_ptr<OpenAlOutput> output;
        std::string whyNot;
    };
    // openDevice on a thread of its own (in the browser, when the result is first asked for),
    // so that the device can open while the window does.
    static std::future<OpenedDevice> openDeviceInBackground();
    // A device that plays nothing by itself: render() pulls exactly mixed stereo samples.
    static std::unique_ptr<OpenAlOutput> openLoopback(int sampleRate, std::string& whyNot);

    OpenAlOutput(const OpenAlOutput&) = delete;
    OpenAlOutput& operator=(const OpenAlOutput&) = delete;
    ~OpenAlOutput();

    // False once the device has gone (unplugged, server stopped); the output is then useless.
    bool isConnected() const;
    // Pauses or resumes all output at once.
    void setPaused(bool isPaused);
    // The loudness of everything, 0..1 (the listener's gain).
    void setVolume(float volume);

    // A new AL source; -1 when OpenAL has none to give.
    int createVoice();
    void apply(int voice, const VoiceState& state);
    void destroyVoice(int voice);

    void setListener(const Vec3& position, const Vec3& forward, const Vec3& up);

    // Loopback only: mixes frames of interleaved stereo float samples (out.size() / 2 frames).
    void render(std::span<float> out);

    // What OpenAL itself holds for a voice (to check that state reached it); nothing for a
    // voice that does not exist.
    struct SourceReading {
        float gain;
        float pitch;
        bool isLooping;
        bool isPlaying;
        bool isPaused;
    };
    std::optional<SourceReading> readSource(int voice) const;

  private:
    struct Voice {
        unsigned source = 0;
        VoiceState applied;
        bool isNew = true;
    };
    struct Functions;

    OpenAlOutput(ALCdevice* device, bool isLoopback);
    bool start(const int* attributes, std::string& whyNot);
    void makeCurrent() const;
    unsigned bufferFor(const AudioClipRef& clip);

    ALCdevice* device_;
    ALCcontext* context_ = nullptr;
    bool isLoopback_;
    bool isPaused_ = false;
    float volume_ = 1.0f;
    std::unique_ptr<Functions> functions_;
    std::vector<Voice> voices_;  // by voice id; source 0: a free slot
    std::map<const AudioClip*, std::pair<AudioClipRef, unsigned>> buffers_;
};

}  // namespace velmoro::engine
