// Scenes built in code for game tests: a scene source whose scenes, by build index, have the
// names the game's rules look at ("MainMenu", "GamePlay") and objects a test builds; templates
// come from the game's content.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/scene_source.h"
#include "engine/scene/content_library.h"

namespace velmoro::testing {

class CodeScenes final : public engine::SceneSource {
  public:
    using Build = std::function<void(engine::World&)>;

    explicit CodeScenes(engine::ContentLibrary& content) : content_(content) {}

    // Scene `index` is called `name` and is built by `build`.
    void set(int index, std::string name, Build build) {
        if (index >= static_cast<int>(scenes_.size())) scenes_.resize(index + 1);
        scenes_[index] = Scene{std::move(name), std::move(build)};
    }

    int sceneCount() const override { return static_cast<int>(scenes_.size()); }
    std::optional<std::string> sceneName(int index) const override {
        if (index < 0 || index >= sceneCount() || !scenes_[index].build) return std::nullopt;
        return scenes_[index].name;
    }
    std::optional<int> sceneIndex(std::string_view name) const override {
        for (int i = 0; i < sceneCount(); ++i) {
            if (scenes_[i].build && scenes_[i].name == name) return i;
        }
        return std::nullopt;
    }
    void populate(engine::World& world, int index) override { scenes_[index].build(world); }
    engine::SceneObject& templateRoot(engine::World& world, std::string_view path) override {
        return content_.templateRoot(world, path);
    }

  private:
    struct Scene {
        std::string name;
        Build build;
    };
    engine::ContentLibrary& content_;
    std::vector<Scene> scenes_;
};

}  // namespace velmoro::testing
