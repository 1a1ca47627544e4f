// SettingsPanel: the menu's settings window — the sound volume in steps of a tenth, fullscreen
// on or off, and the control scheme — each change stored at once under the settings keys. The
// app keeps the window in step with the stored fullscreen choice.
//
// On the panel's object; its buttons bind changeVolume(-1 / +1), switchFullscreen() and
// changeControls(-1 / +1). Whenever the panel is shown (and after each change) the three texts
// show the stored values: "70%", "On" / "Off", the scheme's name.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/ui/text.h"

namespace velmoro {

class SettingsPanel final : public engine::Component {
  public:
    engine::Ref<engine::Text> volumeText;
    engine::Ref<engine::Text> fullscreenText;
    engine::Ref<engine::Text> controlsText;

    static void describe(engine::ClassBuilder<SettingsPanel>& c);

    // By a tenth per step, within 0..1; the sound follows at once.
    void changeVolume(int steps);
    void switchFullscreen();
    // To the next or previous scheme, round the list; the next level drives with it.
    void changeControls(int steps);

  protected:
    void onEnable() override;

  private:
    void show();
};

}  // namespace velmoro
