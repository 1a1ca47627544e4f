// Inro: the intro scene's timer. Before its first frame it schedules LoadLevel after
// `loadingTime` seconds of scaled time; LoadLevel opens the scene one build index above the
// active one (the intro, 0, opens "MainMenu", 1).
//
// A `loadingBar` slider, when the scene gives one, fills from its minimum to its maximum over
// the same wait, so that the player sees how long the intro has left.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/ui/slider.h"

namespace velmoro {

class Inro final : public engine::Component {
  public:
    // --- Scene data ---------------------------------------------------------------------------
    float loadingTime = 8.0f;                // s of scaled time before the next scene
    engine::Ref<engine::Slider> loadingBar;  // optional: shows the share of the wait gone by

    // Loads the scene whose build index is one above the active scene's.
    void LoadLevel();

    static void describe(engine::ClassBuilder<Inro>& c);

  protected:
    void start() override;
    void update() override;

  private:
    void showProgress() const;

    double startTime_ = 0.0;  // scaled time of the start
};

}  // namespace velmoro
