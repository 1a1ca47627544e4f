// The audio system: clip cache, source bookkeeping, the frame's advance and the output.
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"

namespace velmoro::engine {
namespace {

// A clip path is plain names under content ("sounds/engine_loop"): nothing that climbs out.
bool isPlainClipPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/' ||
        path.find('\\') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // Walks the parts between slashes. For "sounds/engine_loop" it checks 0 to 6, then 7 to 18,
    // and ends with start at 19. A double slash gives an empty part and is refused.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

void AudioSystemLink::set(AudioSystem* system) {
    system_ = system;
    // The weak pointer lets get() notice that the system is gone without touching the raw
    // pointer's target.
    life_ = system != nullptr ? system->lifetimeWatch() : std::weak_ptr<char>();
}

AudioSystem::AudioSystem(std::filesystem::path contentDir, std::unique_ptr<OpenAlOutput> output)
    : contentDir_(std::move(contentDir)), output_(std::move(output)) {}

AudioSystem::~AudioSystem() {
    // Sources can outlive the system, and their voice numbers mean nothing once its output is
    // destroyed.
    for (AudioSource* source : sources_) source->setVoice(-1);
}

AudioClipRef AudioSystem::loadClip(std::string_view path) {
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    if (!isPlainClipPath(path)) {
        throw AudioError(fmt::format(
            "'{}' is not a clip path (names under content, like sounds/engine_loop)", path));
    }
    // The extension is added below, so "a.wav" would look for "a.wav.wav".
    if (path.ends_with(".wav")) {
        throw AudioError(fmt::format("name the clip '{}' without its .wav", path));
    }
    // A failed load throws before the cache is written, so the next request tries the file again.
    AudioClipRef clip = loadWavFile(contentDir_ / (std::string(path) + ".wav"), std::string(path));
    clips_.emplace(std::string(path), clip);
    return clip;
}

void AudioSystem::setPaused(bool isPaused) {
    isPaused_ = isPaused;
    if (output_) output_->setPaused(isPaused);
}

void AudioSystem::setVolume(float volume) {
    if (!std::isfinite(volume)) return;
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (output_) output_->setVolume(volume_);
}

std::optional<OpenAlOutput::SourceReading> AudioSystem::readBack(const AudioSource& source) const {
    if (!output_ || source.voice() < 0) return std::nullopt;
    return output_->readSource(source.voice());
}

void AudioSystem::attach(AudioSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) != sources_.end()) return;
    sources_.push_back(&source);
    sync(source);
}

void AudioSystem::detach(AudioSource& source) {
    std::erase(sources_, &source);
    // Gives the AL source back, so that its slot can serve another AudioSource.
    if (output_ && source.voice() >= 0) output_->destroyVoice(source.voice());
    source.setVoice(-1);
}

void AudioSystem::sync(AudioSource& source) {
    if (!output_) return;
    // A voice is made on first need; OpenAL may have none to give now, but later.
    if (source.voice() < 0) source.setVoice(output_->createVoice());
    if (source.voice() >= 0) output_->apply(source.voice(), source.voiceState());
}

void AudioSystem::attach(AudioListener& listener) {
    // A repeated attach keeps the listener's place in the list; the front one hears, and when it
    // detaches the next takes over.
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end()) {
        listeners_.push_back(&listener);
    }
}

void AudioSystem::detach(AudioListener& listener) {
    std::erase(listeners_, &listener);
}

void AudioSystem::endOfFrame(World& world) {
    // Checked first, so that the rest of the frame does not use a lost device.
    if (output_ && !output_->isConnected()) dropOutput(world);
    // The global pause stops only the advance. The sync below still runs, so play, stop and volume
    // changes reach the output while paused.
    if (!isPaused_) {
        const float dt = world.time().unscaledDeltaTime();
        for (AudioSource* source : sources_) source->advance(dt);
    }
    if (!output_) return;
    if (!listeners_.empty()) {
        const Transform& ears = listeners_.front()->transform();
        output_->setListener(ears.position(), ears.forward(), ears.up());
    }
    // Comes after the advance, so clips that just ended are stopped and spatial sources get this
    // frame's position. It also retries sources that got no voice earlier.
    for (AudioSource* source : sources_) sync(*source);
}

void AudioSystem::dropOutput(World& world) {
    world.log().warning("the audio device has gone: the game goes on without sound");
    // Voice numbers index the output's own list, so they are cleared along with it.
    for (AudioSource* source : sources_) source->setVoice(-1);
    output_.reset();
}

}  // namespace velmoro::engine
