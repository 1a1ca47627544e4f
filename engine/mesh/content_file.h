// Files of the content folder named by plain relative paths ("meshes/car", "textures/a.png"),
// refused when they would lead out of it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmoro::engine {

// True when the name is plain names joined by '/' (no "..", nothing absolute, no backslash).
bool isPlainContentName(std::string_view name);

// True when file, with its symbolic links followed, lies inside root (a canonical path).
bool liesInside(const std::filesystem::path& root, const std::filesystem::path& file);

// A file as messages name it: relative to the folder that holds the content folder
// ("content/meshes/car.gltf").
std::string contentLabel(const std::filesystem::path& contentDir,
                         const std::filesystem::path& file);

}  // namespace velmoro::engine
