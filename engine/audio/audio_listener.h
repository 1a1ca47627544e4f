// AudioListener: the ears of the scene, on the main camera; spatial sources are heard from
// where they are relative to it. One at a time: the first one enabled hears.
#pragma once

#include "engine/audio/audio_system.h"
#include "engine/core/component.h"

namespace velmoro::engine {

class AudioListener final : public Component {
  public:
    ~AudioListener() override;

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    AudioSystemLink system_;
};

}  // namespace velmoro::engine
