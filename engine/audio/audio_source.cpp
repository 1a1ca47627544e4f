// Audio sources: the play state kept here, mirrored to OpenAL by the AudioSystem.
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"

namespace velmoro::engine {

// Holds what a source plays, how, and how far into the clip it is, and reports that to the
// AudioSystem as a VoiceState. Setters and play controls change the fields first and then call
// changed(), which has the system read voiceState(). The system also calls advance() at the end of
// a frame to move the time on. Awake attaches the source, and the link to the system is cleared
// when it leaves.
void AudioSource::describe(ClassBuilder<AudioSource>& c) {
    c.field("clip", &AudioSource::clip_);
    c.field("volume", &AudioSource::volume_);
    c.field("pitch", &AudioSource::pitch_);
    c.field("isMuted", &AudioSource::isMuted_);
    c.field("isLooping", &AudioSource::isLooping_);
    c.field("isSpatial", &AudioSource::isSpatial_);
    c.field("playsOnAwake", &AudioSource::playsOnAwake_);
    c.method("play", &AudioSource::play);
    c.method("stop", &AudioSource::stop);
    c.method("pause", &AudioSource::pause);
    c.method("unpause", &AudioSource::unpause);
}

AudioSource::~AudioSource() {
    leaveSystem();
}

void AudioSource::awake() {
    // Scene data wrote the fields directly: bring them into range once.
    volume_ = std::isfinite(volume_) ? std::clamp(volume_, 0.0f, 1.0f) : 1.0f;
    if (!std::isfinite(pitch_)) pitch_ = 1.0f;
    // Attaching syncs at once, so the values above must already be in range. Without an
    // AudioSystem the link stays empty and changed() does nothing.
    if (AudioSystem* audio = world().subsystem<AudioSystem>()) {
        system_.set(audio);
        audio->attach(*this);
    }
}

void AudioSource::onEnable() {
    if (playsOnAwake_) play();
}

// Stopping clears the time too, so a source enabled again does not resume where it was.
void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    leaveSystem();
}

// Runs from both onDestroy() and the destructor; the second call finds an empty link and does
// nothing.
void AudioSource::leaveSystem() {
    if (AudioSystem* audio = system_.get()) audio->detach(*this);
    system_.set(nullptr);
}

void AudioSource::changed() {
    if (AudioSystem* audio = system_.get()) audio->sync(*this);
}

void AudioSource::setClip(AudioClipRef clip) {
    // Setting the same clip again must not interrupt it.
    if (clip == clip_) return;
    clip_ = std::move(clip);
    play_ = VoiceState::Play::Stopped;
    time_ = 0.0f;
    changed();
}

void AudioSource::setVolume(float volume) {
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : volume_;
    changed();
}

void AudioSource::setPitch(float pitch) {
    if (std::isfinite(pitch)) pitch_ = pitch;
    changed();
}

void AudioSource::setMuted(bool isMuted) {
    isMuted_ = isMuted;
    changed();
}

void AudioSource::setLooping(bool isLooping) {
    isLooping_ = isLooping;
    changed();
}

void AudioSource::setSpatial(bool isSpatial) {
    isSpatial_ = isSpatial;
    changed();
}

void AudioSource::play() {
    if (!clip_) return;
    play_ = VoiceState::Play::Playing;
    // Playing again while already playing leaves play_ unchanged, so the count is what tells the
    // output to restart.
    ++playCount_;
    time_ = 0.0f;
    changed();
}

void AudioSource::stop() {
    if (play_ == VoiceState::Play::Stopped && time_ == 0.0f) return;
    play_ = VoiceState::Play::Stopped;
    time_ = 0.0f;
    changed();
}

void AudioSource::pause() {
    if (play_ != VoiceState::Play::Playing) return;
    play_ = VoiceState::Play::Paused;
    changed();
}

void AudioSource::unpause() {
    if (play_ != VoiceState::Play::Paused) return;
    play_ = VoiceState::Play::Playing;
    changed();
}

// Sends nothing to the output itself: AudioSystem::endOfFrame syncs the sources after advancing
// them.
void AudioSource::advance(float seconds) {
    if (play_ != VoiceState::Play::Playing || !clip_ || pitch_ <= 0.0f) return;
    const float length = clip_->lengthSeconds();
    time_ += seconds * pitch_;
    if (time_ < length) return;
    if (isLooping_) {
        // Keeps the overshoot so that loops do not drift: in a 2 s clip, 1.9 s plus 0.3 s gives
        // 2.2 s, which wraps to 0.2 s.
        time_ = std::fmod(time_, length);
    } else {
        play_ = VoiceState::Play::Stopped;
        time_ = 0.0f;
    }
}

VoiceState AudioSource::voiceState() const {
    VoiceState state;
    state.clip = clip_;
    state.play = play_;
    state.playCount = playCount_;
    // Muting goes out as zero gain and leaves volume_ alone, so unmuting brings the old volume
    // back.
    state.gain = isMuted_ ? 0.0f : volume_;
    state.pitch = pitch_;
    state.isLooping = isLooping_;
    state.isSpatial = isSpatial_;
    // A fixed position for non-spatial sources means that moving their object causes no position
    // update.
    state.position = isSpatial_ ? transform().position() : Vec3(0.0f);
    // The output uses the offset only when it starts or restarts a sound, not to seek on every
    // sync.
    state.offset = time_;
    return state;
}

}  // namespace velmoro::engine
