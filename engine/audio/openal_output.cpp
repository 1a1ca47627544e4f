// OpenAL Soft behind the AudioSystem: device, context, sources and buffers.
#include "engine/audio/openal_output.h"

#include <algorithm>

#include <AL/al.h>
#include <AL/alext.h>

namespace velmoro::engine {
namespace {

// OpenAL refuses a pitch of 0; a source held still is kept just above it.
constexpr float kLowestPitch = 1e-3f;

// Flips z to pass between the engine's axes and OpenAL's right-handed ones: (1, 2, 3) becomes (1,
// 2, -3). Positions and directions must both go through here, or sounds end up mirrored against
// the listener.
Vec3 toOpenAl(const Vec3& v) {
    return {v.x, v.y, -v.z};
}

}  // namespace

// Extension entry points, looked up in start(). A pointer stays null when its extension is
// missing, so callers test it before use.
struct OpenAlOutput::Functions {
    LPALCDEVICEPAUSESOFT pauseDevice = nullptr;
    LPALCDEVICERESUMESOFT resumeDevice = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    bool hasDisconnect = false;
};

std::unique_ptr<OpenAlOutput> OpenAlOutput::openDevice(std::string& whyNot) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        whyNot = "no audio device could be opened";
        return nullptr;
    }
    // The object owns the device from here on, so when start() fails its destructor closes the
    // device.
    std::unique_ptr<OpenAlOutput> output(new OpenAlOutput(device, false));
    if (!output->start(nullptr, whyNot)) return nullptr;
    return output;
}

std::future<OpenAlOutput::OpenedDevice> OpenAlOutput::openDeviceInBackground() {
#ifdef __EMSCRIPTEN__
    constexpr std::launch kWhen = std::launch::deferred;  // the page has no threads
#else
    constexpr std::launch kWhen = std::launch::async;
#endif
    // With async the opening runs on its own thread, and destroying the returned future waits for
    // it. With deferred it runs inside the caller's get() or wait(). The context made current
    // there is current for the whole process, so other threads can use it afterwards.
    return std::async(kWhen, [] {
        OpenedDevice opened;
        opened.output = openDevice(opened.whyNot);
        return opened;
    });
}

std::unique_ptr<OpenAlOutput> OpenAlOutput::openLoopback(int sampleRate, std::string& whyNot) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
        whyNot = "OpenAL has no loopback device (ALC_SOFT_loopback)";
        return nullptr;
    }
    const auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    // Extension functions are fetched by name and may be null even after the extension test.
    ALCdevice* device = open != nullptr ? open(nullptr) : nullptr;
    if (device == nullptr) {
        whyNot = "the loopback device could not be opened";
        return nullptr;
    }
    std::unique_ptr<OpenAlOutput> output(new OpenAlOutput(device, true));
    // Key and value pairs ended by a 0. Stereo float has to match render(), which takes floats and
    // counts two per frame.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 0};
    if (!output->start(attributes, whyNot)) return nullptr;
    return output;
}

OpenAlOutput::OpenAlOutput(ALCdevice* device, bool isLoopback)
    : device_(device), isLoopback_(isLoopback), functions_(std::make_unique<Functions>()) {}

// Must succeed before any sound call. If the context is created but cannot be made current,
// context_ stays set and the destructor still destroys it.
bool OpenAlOutput::start(const int* attributes, std::string& whyNot) {
    context_ = alcCreateContext(device_, attributes);
    if (context_ == nullptr || alcMakeContextCurrent(context_) != ALC_TRUE) {
        whyNot = "the audio device gave no context to play in";
        return false;
    }
    if (alcIsExtensionPresent(device_, "ALC_SOFT_pause_device") == ALC_TRUE) {
        functions_->pauseDevice = reinterpret_cast<LPALCDEVICEPAUSESOFT>(
            alcGetProcAddress(device_, "alcDevicePauseSOFT"));
        functions_->resumeDevice = reinterpret_cast<LPALCDEVICERESUMESOFT>(
            alcGetProcAddress(device_, "alcDeviceResumeSOFT"));
    }
    // Only a loopback device is rendered by hand; for a real device the pointer stays null and
    // render() writes silence.
    if (isLoopback_) {
        functions_->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
            alcGetProcAddress(device_, "alcRenderSamplesSOFT"));
    }
    functions_->hasDisconnect = alcIsExtensionPresent(device_, "ALC_EXT_disconnect") == ALC_TRUE;
    return true;
}

OpenAlOutput::~OpenAlOutput() {
    if (context_ != nullptr) {
        makeCurrent();
        // Sources go before buffers, because OpenAL refuses to delete a buffer that a source still
        // uses. The context is then released before it is destroyed, and the device is closed
        // last.
        for (const Voice& v : voices_) {
            if (v.source != 0) alDeleteSources(1, &v.source);
        }
        for (const auto& [clip, entry] : buffers_) alDeleteBuffers(1, &entry.second);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
    }
    alcCloseDevice(device_);
}

void OpenAlOutput::makeCurrent() const {
    // The current context is shared by the whole process, so a second output may have replaced
    // ours. Every AL call acts on the current one, which is why the methods that touch AL come
    // through here first.
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

bool OpenAlOutput::isConnected() const {
    // Without the extension a loss cannot be detected, so the device counts as connected.
    if (!functions_->hasDisconnect) return true;
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(device_, ALC_CONNECTED, 1, &connected);
    return connected != ALC_FALSE;
}

void OpenAlOutput::setPaused(bool isPaused) {
    if (isPaused == isPaused_) return;
    isPaused_ = isPaused;
    makeCurrent();
    if (functions_->pauseDevice != nullptr && functions_->resumeDevice != nullptr) {
        (isPaused ? functions_->pauseDevice : functions_->resumeDevice)(device_);
    } else {
        // Without device pausing, silence is the next best: the sources' state is ours anyway.
        alListenerf(AL_GAIN, isPaused ? 0.0f : volume_);
    }
}

void OpenAlOutput::setVolume(float volume) {
    volume_ = volume;
    makeCurrent();
    // When the pause works through the listener's gain, a new volume is only stored, or it would
    // end the silence. Setting 0.5 while paused so leaves the gain at 0, and setPaused(false) then
    // applies 0.5.
    const bool isSilencedByGain =
        isPaused_ && (functions_->pauseDevice == nullptr || functions_->resumeDevice == nullptr);
    if (!isSilencedByGain) alListenerf(AL_GAIN, volume_);
}

int OpenAlOutput::createVoice() {
    makeCurrent();
    // Clears any earlier error, so the check below sees only what alGenSources did.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR || source == 0) return -1;
    // Voice numbers are indices into voices_, so slots are reused and never erased, which would
    // shift the others. After voice 1 of 0, 1 and 2 is destroyed, the next voice made is 1 again.
    auto freeSlot =
        std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.source == 0; });
    if (freeSlot == voices_.end()) freeSlot = voices_.insert(voices_.end(), Voice{});
    *freeSlot = Voice{source, VoiceState{}, true};
    return static_cast<int>(freeSlot - voices_.begin());
}

void OpenAlOutput::destroyVoice(int voice) {
    if (voice < 0 || voice >= static_cast<int>(voices_.size())) return;
    Voice& v = voices_[static_cast<std::size_t>(voice)];
    // A source of 0 marks a free slot, so destroying a voice twice is harmless.
    if (v.source == 0) return;
    makeCurrent();
    alSourceStop(v.source);
    alDeleteSources(1, &v.source);
    // Frees the slot and forgets the applied state, including its reference to the clip.
    v = Voice{};
}

// Sends only what differs from the state applied last, since the AudioSystem calls this for its
// sources every frame. A new voice has no earlier state to compare with, so it gets everything.
void OpenAlOutput::apply(int voice, const VoiceState& state) {
    if (voice < 0 || voice >= static_cast<int>(voices_.size())) return;
    Voice& v = voices_[static_cast<std::size_t>(voice)];
    if (v.source == 0) return;
    makeCurrent();
    // A reference, not a copy: v.applied may be overwritten only after the last comparison.
    const VoiceState& old = v.applied;
    const ALuint s = v.source;
    const bool isAll = v.isNew;
    const bool isNewClip = isAll || state.clip != old.clip;
    if (isNewClip) {
        // OpenAL refuses to change the buffer of a playing or paused source, so it is stopped
        // first.
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, state.clip ? static_cast<ALint>(bufferFor(state.clip)) : 0);
    }
    if (isAll || state.gain != old.gain) alSourcef(s, AL_GAIN, state.gain);
    // A pitch of 0 or below is sent as 0.001, while AudioSource::advance holds its own time still.
    if (isAll || state.pitch != old.pitch)
        alSourcef(s, AL_PITCH, std::max(state.pitch, kLowestPitch));
    if (isAll || state.isLooping != old.isLooping)
        alSourcei(s, AL_LOOPING, state.isLooping ? AL_TRUE : AL_FALSE);
    if (isAll || state.isSpatial != old.isSpatial || state.position != old.position) {
        // A non-spatial source is placed relative to the listener at distance zero, so it sounds
        // the same wherever the listener goes.
        alSourcei(s, AL_SOURCE_RELATIVE, state.isSpatial ? AL_FALSE : AL_TRUE);
        const Vec3 p = state.isSpatial ? toOpenAl(state.position) : Vec3(0.0f);
        alSource3f(s, AL_POSITION, p.x, p.y, p.z);
    }

    using Play = VoiceState::Play;
    // A new clip has just stopped the source, so whatever the old state says, it has to be started
    // again.
    const bool wasRunning = !isNewClip && old.play != Play::Stopped;
    // Calling play() on a playing source leaves play as it was but raises the count, say from 4 to
    // 5, and that alone causes the restart.
    const bool isRestart = state.playCount != old.playCount;
    if (state.play == Play::Stopped) {
        if (wasRunning) alSourceStop(s);
    } else if (!wasRunning || isRestart) {
        // Rewinding first makes the offset count from a source at rest. The offset matters when a
        // voice arrives late: a source already 3 s into its clip starts at 3 s, not at the top.
        alSourceRewind(s);
        alSourcef(s, AL_SEC_OFFSET, state.offset);
        alSourcePlay(s);
        // OpenAL pauses only a playing source, so a paused one is started first in order to hold
        // its offset.
        if (state.play == Play::Paused) alSourcePause(s);
    } else if (state.play != old.play) {
        if (state.play == Play::Paused) {
            alSourcePause(s);
        } else {
            alSourcePlay(s);
        }
    }
    alGetError();  // a refused value leaves the source as it was; there is nothing to undo
    v.applied = state;
    v.isNew = false;
}

unsigned OpenAlOutput::bufferFor(const AudioClipRef& clip) {
    // One buffer per clip, shared by the voices that play it and kept until the output is
    // destroyed.
    if (auto it = buffers_.find(clip.get()); it != buffers_.end()) return it->second.second;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // 0 is OpenAL's name for no buffer, so on failure the source is left with nothing to play.
    if (alGetError() != AL_NO_ERROR) return 0;
    const auto& samples = clip->samples();
    // The size is in bytes: 44100 stereo frames are 88200 samples, or 176400 bytes.
    alBufferData(buffer, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                 samples.data(), static_cast<ALsizei>(samples.size() * sizeof(samples[0])),
                 clip->sampleRate());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    // The key is a bare address, so the clip is stored beside its buffer: were it freed, a new
    // clip could get the same address and find the wrong sound.
    buffers_.emplace(clip.get(), std::make_pair(clip, buffer));
    return buffer;
}

void OpenAlOutput::setListener(const Vec3& position, const Vec3& forward, const Vec3& up) {
    makeCurrent();
    const Vec3 p = toOpenAl(position);
    const Vec3 f = toOpenAl(forward);
    const Vec3 u = toOpenAl(up);
    // OpenAL expects the forward vector first and the up vector after it.
    const ALfloat orientation[] = {f.x, f.y, f.z, u.x, u.y, u.z};
    alListener3f(AL_POSITION, p.x, p.y, p.z);
    alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlOutput::render(std::span<float> out) {
    if (functions_->renderSamples == nullptr) {
        std::fill(out.begin(), out.end(), 0.0f);
        return;
    }
    makeCurrent();
    // The count is in stereo frames, so 1024 floats ask for 512.
    functions_->renderSamples(device_, out.data(), static_cast<ALCsizei>(out.size() / 2));
}

// Asks OpenAL itself instead of the applied state, so the values are those really in force: a
// source with pitch 0 reads back about 0.001. The global volume is not in the gain, because it
// sits on the listener.
std::optional<OpenAlOutput::SourceReading> OpenAlOutput::readSource(int voice) const {
    if (voice < 0 || voice >= static_cast<int>(voices_.size())) return std::nullopt;
    const ALuint s = voices_[static_cast<std::size_t>(voice)].source;
    if (s == 0) return std::nullopt;
    makeCurrent();
    SourceReading reading{};
    ALint looping = AL_FALSE;
    ALint state = AL_INITIAL;
    alGetSourcef(s, AL_GAIN, &reading.gain);
    alGetSourcef(s, AL_PITCH, &reading.pitch);
    alGetSourcei(s, AL_LOOPING, &looping);
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    reading.isLooping = looping == AL_TRUE;
    reading.isPlaying = state == AL_PLAYING;
    reading.isPaused = state == AL_PAUSED;
    return reading;
}

}  // namespace velmoro::engine
