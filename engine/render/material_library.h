// MaterialLibrary: materials by name from content/materials/<name>.json, each loaded once and
// shared. A subsystem only so that components and field readers reach it through the world.
//
// A material file:
//   {"color": [1, 0.2, 0.2] (or [r, g, b, a], or "#RRGGBB"), default white,
//    "texture": "textures/brick.png" (a PNG under content/, optional),
//    "_Intensity": 2.5 (any key starting with '_' is a float property)}
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/subsystem.h"
#include "engine/render/material.h"

namespace velmoro::engine {

class MaterialLibrary final : public Subsystem {
  public:
    explicit MaterialLibrary(std::filesystem::path contentDir);

    // The material with that name; throws SceneDataError naming the file and saying why when
    // there is none (an unsafe name, no file, bad content, a missing or broken texture).
    MaterialHandle get(std::string_view name);

  private:
    MaterialHandle load(std::string_view name);
    std::shared_ptr<const Image> texture(std::string_view path, const std::string& label);

    std::filesystem::path contentDir_;
    // The content folder with its symbolic links followed, which every file must lie in.
    std::filesystem::path canonicalDir_;
    std::map<std::string, MaterialHandle, std::less<>> materials_;
    std::map<std::string, std::shared_ptr<const Image>, std::less<>> textures_;
};

}  // namespace velmoro::engine
