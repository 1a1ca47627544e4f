// MeshLibrary: meshes by name — the built-in shapes ("Cube", "Plane", "Cylinder", "Wedge",
// "Sphere", "RoundedBox") and glTF 2.0 files under content/meshes ("meshes/car_body" for
// content/meshes/car_body.gltf or .glb, its first mesh; "meshes/car_body#Wheel" for the mesh
// named Wheel in it). Loaded once and shared. A subsystem only so that components and field
// readers reach it through the world.
//
// glTF is right-handed; a file's x axis is mirrored into this left-handed world, so that its
// up (+y) and front (+z) stay where they were modelled. Node transforms, materials and images
// of the file are not used: a mesh is the triangles of its primitives in the mesh's own space.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/subsystem.h"
#include "engine/mesh/mesh_data.h"

namespace velmoro::engine {

class MeshLibrary final : public Subsystem {
  public:
    explicit MeshLibrary(std::filesystem::path contentDir);

    // The mesh with that name; throws SceneDataError saying why when there is none (an unknown
    // name, a path leaving the content folder, a file that is not valid glTF).
    MeshHandle get(std::string_view name);

  private:
    MeshHandle loadFile(std::string_view name);

    std::filesystem::path contentDir_;
    std::map<std::string, MeshHandle, std::less<>> meshes_;
};

}  // namespace velmoro::engine
