// Files of the content folder named by plain relative paths ("meshes/car", "textures/a.png"),
// refused when they would lead out of it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/scene/content_library.h"

namespace velmoro::engine {

// True when the name is plain names joined by '/' (no "..", nothing absolute, no backslash).
bool isPlainContentName(std::string_view name);

// True when file, with its symbolic links followed, lies inside root (a canonical path).
bool liesInside(const std::filesystem::path& root, const std::filesystem::path& file);

}  // namespace velmoro::engine
