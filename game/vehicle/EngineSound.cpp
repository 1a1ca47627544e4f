// The engine loop's pitch, volume and mute.
#include "game/vehicle/EngineSound.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "game/progress/pref_keys.h"
#include "game/vehicle/CarBase.h"

namespace velmoro {

// Maps the car's speed to pitch and volume every frame, while the mute changes only when
// SoundCheck runs. The audio source is looked up at each use, so without one every method does
// nothing to the sound.
engine::Ref<EngineSound> EngineSound::Instance;

void EngineSound::describe(engine::ClassBuilder<EngineSound>& c) {
    c.method("SoundCheck", &EngineSound::SoundCheck)
        .method("SoundOn", &EngineSound::SoundOn)
        .method("SoundOff", &EngineSound::SoundOff);
}

void EngineSound::awake() {
    Instance = this;
    SoundCheck();
}

void EngineSound::SoundCheck() {
    if (auto* source = getComponent<engine::AudioSource>()) {
        // With nothing stored the default 0 leaves the engine audible.
        source->setMuted(world().prefs().getInt(kSoundKey, 0) != 0);
    }
}

void EngineSound::SoundOn() {
    if (auto* source = getComponent<engine::AudioSource>()) source->play();
}

void EngineSound::SoundOff() {
    if (auto* source = getComponent<engine::AudioSource>()) source->stop();
}

void EngineSound::update() {
    const CarBase* car = CarBase::Instance.get();
    auto* source = getComponent<engine::AudioSource>();
    if (car == nullptr || source == nullptr) return;
    const float v = car->speed;
    // At 3 m/s the pitch is 0.75 + 0.6 = 1.35, while the volume below would be 0.85 and is held at
    // 0.5.
    source->setPitch(std::clamp(0.75f + 0.2f * v, 0.75f, 2.0f));
    source->setVolume(std::clamp(0.25f + 0.2f * v, 0.25f, 0.5f));
}

}  // namespace velmoro
