// EngineSound: the engine loop of the player's car, its pitch and volume following the car's
// speed every frame; the preference "Sound" (non-zero) mutes it.
//
// Drives the AudioSource on its own object (the loop clip and its settings come with the car
// template). With v = CarBase::Instance's speed in m/s:
//   pitch  = clamp(0.75 + 0.2 v, 0.75, 2.0)    (2.0 from 6.25 m/s)
//   volume = clamp(0.25 + 0.2 v, 0.25, 0.5)    (0.5 from 1.25 m/s)
// "Sound" is read when the sound is created and again by each SoundCheck only.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"

namespace velmoro {

class EngineSound final : public engine::Component {
  public:
    // The engine sound created last; set when it is created.
    static engine::Ref<EngineSound> Instance;

    // Mutes the source while "Sound" is non-zero, unmutes it otherwise.
    void SoundCheck();
    // Starts the loop from the top / stops it.
    void SoundOn();
    void SoundOff();

    static void describe(engine::ClassBuilder<EngineSound>& c);

  protected:
    void awake() override;
    void update() override;
};

}  // namespace velmoro
