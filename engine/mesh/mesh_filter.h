// MeshFilter: which mesh an object has; the renderer draws it and a mesh collider collides
// with it. Scene data names the mesh: {"type": "MeshFilter", "mesh": "Cube"}.
#pragma once

#include "engine/core/component_registry.h"
#include "engine/core/world.h"
#include "engine/mesh/mesh_data.h"

namespace velmoro::engine {

// Mesh fields read a mesh name from scene data through the world's MeshLibrary; null reads as
// no mesh.
template <>
struct FieldCodec<MeshHandle> : PlainCodec<MeshHandle> {
    static void load(MeshHandle& out, const DataValue& v, LoadContext& ctx);
    static DataValue dump(const MeshHandle& mesh) {
        if (!mesh) return DataValue();
        return DataValue(mesh->libraryName.empty() ? mesh->name : mesh->libraryName);
    }
};

class MeshFilter : public Component {
  public:
    MeshHandle mesh;

    static void describe(ClassBuilder<MeshFilter>& c) { c.field("mesh", &MeshFilter::mesh); }
};

// Publishes this layer's components: "MeshFilter".
void registerMeshComponents(ComponentRegistry& registry);

}  // namespace velmoro::engine
