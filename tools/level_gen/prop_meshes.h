// The levels' own meshes, written as one glTF file: the finish slot (its mesh names contain
// "Finish", which is how the car tells the finish objects apart), the hovering finish arrow,
// the traffic cone and its reflective band, and the route arrow painted on the road.
#pragma once

#include <filesystem>

namespace velmoro::tools {

// The file the levels name their meshes in: "meshes/level_props#<mesh>".
inline constexpr const char* kPropMeshFile = "meshes/level_props";

// Mesh names in that file. The slot measures 3 m across and 5.4 m along +z, centred on its
// origin; the cone stands 0.75 m tall centred on its origin; the route arrow points along +z.
inline constexpr const char* kFinishSlotMesh = "FinishSlot";
inline constexpr const char* kFinishSlotFillMesh = "FinishSlotFill";
inline constexpr const char* kFinishArrowMesh = "FinishArrow";
inline constexpr const char* kConeMesh = "TrafficCone";
inline constexpr const char* kConeBandMesh = "TrafficConeBand";
inline constexpr const char* kRouteArrowMesh = "RouteArrow";

inline constexpr float kSlotWidth = 3.0f;   // m
inline constexpr float kSlotLength = 5.4f;  // m
inline constexpr float kConeHeight = 0.75f;

// Writes the file (glTF 2.0 with its buffer embedded); throws std::runtime_error on failure.
void writePropMeshes(const std::filesystem::path& file);

}  // namespace velmoro::tools
