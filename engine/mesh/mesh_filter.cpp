// Reading mesh fields from scene data, and the mesh layer's component list.
#include "engine/mesh/mesh_filter.h"

#include "engine/mesh/mesh_library.h"

namespace velmoro::engine {

void FieldCodec<MeshHandle>::load(MeshHandle& out, const DataValue& v, LoadContext& ctx) {
    if (v.isNull()) {
        out = nullptr;
        return;
    }
    if (!v.isString()) ctx.fail("expected a mesh name, found " + std::string(v.kindName()));
    MeshLibrary* library = ctx.world().subsystem<MeshLibrary>();
    if (library == nullptr) ctx.fail("meshes cannot be read here: the world has no MeshLibrary");
    try {
        out = library->get(v.asString());
    } catch (const SceneDataError& e) {
        ctx.fail(e.what());
    }
}

void registerMeshComponents(ComponentRegistry& registry) {
    registry.add<MeshFilter>("MeshFilter");
}

}  // namespace velmoro::engine
