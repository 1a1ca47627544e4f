// Light: the scene's one directional light (the sun), shining along its transform's forward,
// with a shadow map, and the ambient light that reaches every surface.
//
// The first enabled Light on an object active in the tree lights the scene; others are unused.
// With no light, surfaces get only the default ambient light.
#pragma once

#include "engine/core/world.h"
#include "engine/math/color.h"

namespace velmoro::engine {

class Light : public Component {
  public:
    static constexpr Color kDefaultAmbient{0.45f, 0.47f, 0.5f, 1.0f};

    Color color = kWhite;
    float intensity = 1.0f;  // multiplies color
    Color ambientColor = kDefaultAmbient;
    bool castsShadows = true;
    float shadowStrength = 0.75f;  // how much of the light a shadow takes away, 0..1
    float shadowDistance = 40.0f;  // m from the camera within which shadows are drawn

    static void describe(ClassBuilder<Light>& c) {
        c.field("color", &Light::color)
            .field("intensity", &Light::intensity)
            .field("ambientColor", &Light::ambientColor)
            .field("castsShadows", &Light::castsShadows)
            .field("shadowStrength", &Light::shadowStrength)
            .field("shadowDistance", &Light::shadowDistance);
    }
};

}  // namespace velmoro::engine
