// Reading mesh fields from scene data, and the mesh layer's component list.
#include "engine/mesh/mesh_filter.h"

#include "engine/mesh/library_field.h"
#include "engine/mesh/mesh_library.h"

namespace velmoro::engine {

void FieldCodec<MeshHandle>::load(MeshHandle& out, const DataValue& v, LoadContext& ctx) {
    readFromLibrary<MeshLibrary>(out, v, ctx, "mesh", "MeshLibrary");
}

void registerMeshComponents(ComponentRegistry& registry) {
    registry.add<MeshFilter>("MeshFilter");
}

}  // namespace velmoro::engine
