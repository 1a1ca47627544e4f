// ButtonClickSound: the click heard when a finger or the mouse goes down on a button.
//
// One per scene, beside the AudioSource (`click`) that holds the click. A press counts when the
// widget it lands on belongs to an interactable Button; presses on the pedals, the steering
// wheel or the garage's drag area make no click.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"

namespace velmoro {

class ButtonClickSound final : public engine::Component {
  public:
    engine::Ref<engine::AudioSource> click;

    static void describe(engine::ClassBuilder<ButtonClickSound>& c);

  protected:
    void update() override;
};

}  // namespace velmoro
