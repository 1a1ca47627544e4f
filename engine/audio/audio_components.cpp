// The audio layer's list of components.
#include "engine/audio/audio_components.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component_registry.h"

namespace velmoro::engine {

void registerAudioComponents(ComponentRegistry& registry) {
    registry.add<AudioSource>("AudioSource");
    registry.add<AudioListener>("AudioListener");
}

}  // namespace velmoro::engine
