// AudioSystem: the world's sound — the clips (each loaded once), the sources and the listener,
// the global pause, and the OpenAL output when there is one.
//
// Without an output (headless runs, tests, a machine with no sound device) it runs silent and
// keeps exactly the same state: what plays, where in its clip, at what pitch and volume. When
// the device goes away during the run it drops the output, logs it once and carries on silent.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/openal_output.h"
#include "engine/core/ref.h"
#include "engine/core/subsystem.h"

namespace velmoro::engine {

class AudioListener;
class AudioSource;

class AudioSystem final : public Subsystem {
  public:
    // contentDir: where clip paths start; output: where the sound goes (null: silent). The app
    // opens the device with OpenAlOutput::openDevice and passes null when it gives none.
    explicit AudioSystem(std::filesystem::path contentDir,
                         std::unique_ptr<OpenAlOutput> output = nullptr);
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;
    ~AudioSystem() override;

    // "sounds/engine_loop" reads <contentDir>/sounds/engine_loop.wav the first time and gives the
    // same clip after that; throws AudioError naming the clip and the problem.
    AudioClipRef loadClip(std::string_view path);

    // The pause of all sound: every source holds where it is, and play/stop/pause still change
    // what will be heard once it ends.
    void setPaused(bool isPaused);
    bool isPaused() const { return isPaused_; }
    // How loud all sound plays, 0..1 (clamped; not a number leaves it as it was).
    void setVolume(float volume);
    float volume() const { return volume_; }

    // False when running silent.
    bool hasOutput() const { return output_ != nullptr; }
    OpenAlOutput* output() const { return output_.get(); }
    // What OpenAL holds for a source; nothing when silent or when the source has no AL source.
    std::optional<OpenAlOutput::SourceReading> readBack(const AudioSource& source) const;

    // Moves every playing source on by the frame's unscaled time, places the listener and the
    // spatial sources, and notices a device that has gone.
    void endOfFrame(World& world) override;

    // --- For AudioSource and AudioListener ------------------------------------------------------
    void attach(AudioSource& source);
    void detach(AudioSource& source);
    // Brings the source's AL source up to date with its state.
    void sync(AudioSource& source);
    void attach(AudioListener& listener);
    void detach(AudioListener& listener);
    std::weak_ptr<char> lifetimeWatch() const { return lifetime_.watch(); }

  private:
    void dropOutput(World& world);

    std::filesystem::path contentDir_;
    std::unique_ptr<OpenAlOutput> output_;
    std::map<std::string, AudioClipRef, std::less<>> clips_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;  // the first one hears
    bool isPaused_ = false;
    float volume_ = 1.0f;
    Lifetime lifetime_;
};

// A component's tie to the AudioSystem it attached to, which reads as null once that system is
// gone (a world tears its subsystems down after its objects, but a test may not).
class AudioSystemLink {
  public:
    void set(AudioSystem* system);
    AudioSystem* get() const { return life_.expired() ? nullptr : system_; }

  private:
    AudioSystem* system_ = nullptr;
    std::weak_ptr<char> life_;
};

}  // namespace velmoro::engine
