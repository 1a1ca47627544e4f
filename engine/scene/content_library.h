// ContentLibrary: the game's scene-data files under content/ — scenes by build index in
// content/scenes/*.json, templates in content/templates/<path>.json — as the world's source
// of scenes and templates.
//
// A scene file: {"name": "MainMenu", "index": 1, "objects": [ ...object descriptions... ]}
// A template file: one object description (see scene_builder.h).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/data_value.h"
#include "engine/core/ref.h"
#include "engine/core/scene_source.h"

namespace velmoro::engine {

class World;
class SceneObject;
class JsonPrefetch;

// A file of the content folder as messages name it: relative to the folder that holds the
// content folder ("content/meshes/car.gltf"), as the paths read, without asking the disk.
std::string contentLabel(const std::filesystem::path& contentDir,
                         const std::filesystem::path& file);

// Templates a program makes instead of reading them from files (the browser's levels, which
// the page does not carry): for a path it makes, `makes` holds and `text` gives what the
// template's file would hold.
struct TemplateMaker {
    std::function<bool(std::string_view path)> makes;
    std::function<std::string(std::string_view path)> text;
};

class ContentLibrary final : public SceneSource {
  public:
    // Reads the scene list from the head of each scene file (its name and index); throws
    // SceneDataError for a bad head or a duplicate index. The rest of a file is read, and
    // checked, when its scene is first loaded.
    ContentLibrary(std::filesystem::path contentDir, const ComponentRegistry& registry);
    ~ContentLibrary() override;

    int sceneCount() const override { return static_cast<int>(scenes_.size()); }
    std::optional<std::string> sceneName(int buildIndex) const override;
    std::optional<int> sceneIndex(std::string_view name) const override;
    void populate(World& world, int buildIndex) override;
    // Starts reading a scene's file on a thread of its own, for its first load (a start knows
    // its first scene long before it loads it). A scene with no such index is left alone.
    void readAhead(int buildIndex);
    SceneObject& templateRoot(World& world, std::string_view path) override;

    // Throws SceneDataError unless the path names a template file that exists.
    void checkTemplate(std::string_view path) const;
    bool hasTemplate(std::string_view path) const override;
    // Plays another file in place of a template (a level author's file); the file is read and
    // checked at once, throwing SceneDataError when it is bad.
    void overrideTemplate(World& world, std::string_view path, const std::filesystem::path& file);
    // Makes the templates no file holds that the maker makes.
    void setTemplateMaker(TemplateMaker maker) { maker_ = std::move(maker); }

    const std::filesystem::path& contentDir() const { return contentDir_; }

  private:
    struct SceneFile {
        std::string name;
        std::filesystem::path file;
        // Read on the scene's first load, once: the library's opening only reads the file's
        // name and index.
        std::optional<DataValue> objects;
    };
    struct LoadedTemplate {
        World* world = nullptr;
        Ref<SceneObject> root;
    };

    std::filesystem::path templateFile(std::string_view path) const;
    bool hasTemplateFile(std::string_view path) const;
    // The templates of a folder under templates/ ("" for templates/ itself): the names of its
    // .json files, without the extension, so that a look-up makes no string.
    const std::set<std::string, std::less<>>& templateFilesIn(std::string_view folder) const;
    bool isMade(std::string_view path) const;
    // Builds the template from its file, or from the maker's text when `made`.
    SceneObject& loadTemplateFile(World& world, const std::string& path,
                                  const std::filesystem::path& file, bool made = false);
    std::string label(const std::filesystem::path& file) const {
        return contentLabel(contentDir_, file);
    }
    // The files of the templates a scene's objects copy that are not loaded in the world yet,
    // each once, in the order the scene names them.
    std::vector<std::filesystem::path> templateFilesNamedIn(const World& world,
                                                            const DataValue& objects) const;

    std::filesystem::path contentDir_;
    const ComponentRegistry& registry_;
    std::map<int, SceneFile> scenes_;
    std::map<std::string, LoadedTemplate, std::less<>> templates_;
    std::map<std::string, std::filesystem::path, std::less<>> overrides_;
    // The template files of each folder under templates/ looked in so far.
    mutable std::map<std::string, std::set<std::string, std::less<>>, std::less<>> templateFolders_;
    TemplateMaker maker_;
    std::vector<std::string> loading_;  // templates being built, to refuse a template in itself
    // While a scene is built: its templates' files, read ahead on a thread of their own.
    JsonPrefetch* prefetch_ = nullptr;
    // A scene's file read ahead for its first load.
    std::unique_ptr<JsonPrefetch> sceneAhead_;
};

// True for a template path made of plain names ("cars/car0"): no "..", no absolute path.
bool isSafeTemplatePath(std::string_view path);


}  // namespace velmoro::engine
