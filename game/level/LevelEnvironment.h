// LevelEnvironment: the sky and sunlight a level is played under, carried on the level's root.
//
// While the level is in play every camera drawing it shows this sky (a camera switched to
// later included), and the scene's sun takes this light: its colour, strength and direction,
// the ambient light and how dark its shadows fall.
#pragma once

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/reflection.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace velmoro {

class LevelEnvironment final : public engine::Component {
  public:
    engine::Color skyTop{0.23f, 0.45f, 0.78f, 1.0f};
    engine::Color skyHorizon{0.74f, 0.84f, 0.93f, 1.0f};
    engine::Color skyGround{0.36f, 0.37f, 0.38f, 1.0f};
    engine::Color sunColor{1.0f, 1.0f, 1.0f, 1.0f};
    float sunIntensity = 1.0f;
    engine::Vec3 sunRotation{50.0f, -35.0f, 0.0f};  // Euler degrees of the sun's transform
    engine::Color ambientColor{0.45f, 0.47f, 0.5f, 1.0f};
    float shadowStrength = 0.7f;

    static void describe(engine::ClassBuilder<LevelEnvironment>& c);

  protected:
    void start() override;
    void lateUpdate() override;

  private:
    void paintSkies() const;
};

void registerLevelEnvironment(engine::ComponentRegistry& registry);

}  // namespace velmoro
