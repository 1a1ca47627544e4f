// SceneSource: where the world gets its scenes and templates from (the scene-data files).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmoro::engine {

class World;
class SceneObject;

class SceneSource {
  public:
    virtual ~SceneSource() = default;

    virtual int sceneCount() const = 0;
    // The name of the scene with that build index, or nothing when there is none.
    virtual std::optional<std::string> sceneName(int buildIndex) const = 0;
    virtual std::optional<int> sceneIndex(std::string_view name) const = 0;
    // Builds the scene's objects into the world (all or nothing); throws SceneDataError.
    virtual void populate(World& world, int buildIndex) = 0;
    // The root of a loaded template, loading it the first time; throws SceneDataError.
    virtual SceneObject& templateRoot(World& world, std::string_view path) = 0;
    // Whether there is a template at that path (without loading it).
    virtual bool hasTemplate(std::string_view /*path*/) const { return false; }
};

}  // namespace velmoro::engine
