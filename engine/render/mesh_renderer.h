// MeshRenderer: draws its object's MeshFilter mesh with a material, while the renderer is
// enabled and its object active in the tree. Scene data:
//   {"type": "MeshRenderer", "material": "car_paint", "castsShadows": true}
// Setting `material` at run time (a flash of an alert material) takes effect in the next
// picture; with no material the mesh is drawn plain white.
#pragma once

#include "engine/core/world.h"
#include "engine/render/material.h"

namespace velmoro::engine {

class MeshRenderer : public Component {
  public:
    MaterialHandle material;
    bool castsShadows = true;

    static void describe(ClassBuilder<MeshRenderer>& c) {
        c.field("material", &MeshRenderer::material)
            .field("castsShadows", &MeshRenderer::castsShadows);
    }
};

}  // namespace velmoro::engine
