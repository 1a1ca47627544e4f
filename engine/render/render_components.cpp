// The render layer's component list.
#include "engine/render/render_components.h"

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"

namespace velmoro::engine {

// The strings are the type names scene data uses, as in "type": "MeshRenderer", so renaming one
// breaks scenes that name it.
void registerRenderComponents(ComponentRegistry& registry) {
    registry.add<Camera>("Camera");
    registry.add<Light>("Light");
    registry.add<MeshRenderer>("MeshRenderer");
}

}  // namespace velmoro::engine
