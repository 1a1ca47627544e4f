// AudioSource: a component that plays one clip — play, stop, pause and unpause, with volume,
// pitch, mute and looping — heard through the world's AudioSystem.
//
// Its state is the same with or without a sound device: a playing source moves through its
// clip with unscaled time times its pitch (the game's time scale does not slow it), a clip that
// does not loop stops at its end, and the AudioSystem's global pause holds every source where
// it is without changing what is playing.
//
// Scene-data fields: "clip" (see AudioClip), "volume" (0..1, default 1), "pitch" (default 1),
// "isLooping", "isMuted", "isSpatial" (heard from where its object is, relative to the
// AudioListener; default false: heard as it is) and "playsOnAwake" (default true: starts each
// time it is enabled). Methods: "play", "stop", "pause", "unpause".
#pragma once

#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/openal_output.h"
#include "engine/core/component.h"

namespace velmoro::engine {

class AudioSource final : public Component {
  public:
    static void describe(ClassBuilder<AudioSource>& c);
    ~AudioSource() override;

    const AudioClipRef& clip() const { return clip_; }
    // A new clip stops the source.
    void setClip(AudioClipRef clip);
    float volume() const { return volume_; }
    void setVolume(float volume);  // clamped to 0..1
    // Speed and pitch together: 2 plays an octave up in half the time. At or below 0 the clip
    // holds still.
    float pitch() const { return pitch_; }
    void setPitch(float pitch);
    bool isMuted() const { return isMuted_; }
    void setMuted(bool isMuted);  // silent, but the clip plays on
    bool isLooping() const { return isLooping_; }
    void setLooping(bool isLooping);
    bool isSpatial() const { return isSpatial_; }
    void setSpatial(bool isSpatial);
    bool playsOnAwake() const { return playsOnAwake_; }
    void setPlaysOnAwake(bool playsOnAwake) { playsOnAwake_ = playsOnAwake; }

    // Starts the clip from the top, also when it was playing or paused; nothing without a clip.
    void play();
    // Back to the top, not playing.
    void stop();
    // Holds a playing clip where it is; unpause() carries on from there.
    void pause();
    void unpause();
    // Playing and not paused (also while the global pause holds the sound).
    bool isPlaying() const { return play_ == VoiceState::Play::Playing; }
    bool isPaused() const { return play_ == VoiceState::Play::Paused; }
    // Seconds into the clip.
    float time() const { return time_; }

    // --- For the AudioSystem -------------------------------------------------------------------
    // Moves a playing source on by seconds of unscaled time (times its pitch).
    void advance(float seconds);
    // What its AL source should do now, at the object's present position.
    VoiceState voiceState() const;
    int voice() const { return voice_; }
    void setVoice(int voice) { voice_ = voice; }

  protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    void changed();
    void leaveSystem();

    AudioClipRef clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool isMuted_ = false;
    bool isLooping_ = false;
    bool isSpatial_ = false;
    bool playsOnAwake_ = true;

    VoiceState::Play play_ = VoiceState::Play::Stopped;
    std::uint64_t playCount_ = 0;
    float time_ = 0.0f;

    AudioSystemLink system_;  // set while attached
    int voice_ = -1;
};

}  // namespace velmoro::engine
