// MeshData: the triangles of a mesh as the renderer draws them and the physics collides with
// them, and the built-in shapes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/vector.h"

namespace velmoro::engine {

struct MeshData {
    std::string name;             // what the game reads as the mesh's name
    std::string libraryName;      // the name MeshLibrary finds it by ("Cube", "meshes/car#Wheel")
    std::vector<Vec3> positions;  // object space, metres
    std::vector<Vec3> normals;    // one per position, unit length
    std::vector<Vec2> uvs;        // one per position; (0, 0) is the bottom left of a texture
    // Triangles, counter-clockwise as seen from outside the shape. In this left-handed world
    // that makes cross(b - a, c - a) point into the shape: the outward face normal of a
    // triangle (a, b, c) is cross(c - a, b - a).
    std::vector<std::uint32_t> indices;
    Vec3 boundsMin{0.0f};
    Vec3 boundsMax{0.0f};
    // A coarser mesh of nearly the same outline that shadow maps draw in its place (the
    // built-in rounded box, cylinder and sphere have one); null: the mesh itself.
    std::shared_ptr<const MeshData> shadowProxy;

    std::size_t triangleCount() const { return indices.size() / 3; }
    // Recomputes boundsMin/boundsMax from the positions (both zero for no positions).
    void computeBounds();
};

using MeshHandle = std::shared_ptr<const MeshData>;

// The built-in shapes, each centred on its origin and one metre across unless said otherwise.
// Out-of-range detail arguments are brought to the nearest sensible value.
MeshHandle makeCube();                       // "Cube": 1 x 1 x 1
MeshHandle makePlane();                      // "Plane": 1 x 1 in x-z, facing +y
MeshHandle makeCylinder(int segments = 24);  // "Cylinder": radius 0.5, height 1 along y
MeshHandle makeWedge();                      // "Wedge": a ramp, 1 x 1 x 1, rising toward +z
MeshHandle makeSphere(int rings = 16, int segments = 24);  // "Sphere": radius 0.5
// "RoundedBox": 1 x 1 x 1 with edges and corners rounded by radius (0.01 .. 0.49 m), each
// rounding made of `steps` bands.
MeshHandle makeRoundedBox(float radius = 0.1f, int steps = 4);

}  // namespace velmoro::engine
