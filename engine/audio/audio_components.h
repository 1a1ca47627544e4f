// The audio layer's component classes, published for scene data.
#pragma once

namespace velmoro::engine {

class ComponentRegistry;

// Adds "AudioSource" and "AudioListener".
void registerAudioComponents(ComponentRegistry& registry);

}  // namespace velmoro::engine
