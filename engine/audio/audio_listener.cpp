// The listener joins the AudioSystem while it is enabled.
#include "engine/audio/audio_listener.h"

#include "engine/core/world.h"

namespace velmoro::engine {

AudioListener::~AudioListener() {
    if (AudioSystem* audio = system_.get()) audio->detach(*this);
}

void AudioListener::onEnable() {
    if (AudioSystem* audio = world().subsystem<AudioSystem>()) {
        system_.set(audio);
        audio->attach(*this);
    }
}

void AudioListener::onDisable() {
    if (AudioSystem* audio = system_.get()) audio->detach(*this);
    system_.set(nullptr);
}

}  // namespace velmoro::engine
