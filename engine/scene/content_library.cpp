// Scenes and templates from the content folder.
#include "engine/scene/content_library.h"

#include <dirent.h>

#include <algorithm>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/errors.h"
#include "engine/core/world.h"
#include "engine/scene/json_data.h"
#include "engine/scene/json_prefetch.h"
#include "engine/scene/scene_builder.h"

namespace velmoro::engine {

// Walks the path part by part between slashes. "levels/01" passes; "/a", "a/", "a//b" and "../a"
// do not. As the path is joined to the templates folder, refusing ".." and a leading slash keeps
// the name from climbing out of it. Dots inside a part are fine, as in "a.b".
bool isSafeTemplatePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const std::string_view part = path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part) {
            // Plain ASCII ranges, so the answer does not depend on the locale; a backslash, a
            // colon or any byte of a non-ASCII letter is refused.
            const bool isPlain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                 (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' ||
                                 c == ' ';
            if (!isPlain) return false;
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

namespace {

// Refuses unknown keys, so that a misspelt "objects" stops with an error instead of giving an
// empty scene.
void checkSceneKeys(const DataValue& scene, const std::string& where) {
    if (!scene.isMap()) throw SceneDataError(where + ": a scene file must hold an object");
    for (const auto& [key, value] : scene.asMap()) {
        if (key != "name" && key != "index" && key != "objects") {
            throw SceneDataError(fmt::format("{}: unknown key '{}'", where, key));
        }
    }
}

// The templates that the objects of a list (and their children) copy, each once, in the order
// the scene builder meets them: depth first, children in the order written.
std::vector<std::string> templatesNamedIn(const DataValue& objects) {
    std::vector<std::string> names;
    // A stack of our own instead of recursion. It points into the caller's data, which must stay
    // unchanged during the walk.
    std::vector<const DataValue*> pending;
    const auto pushAll = [&pending](const DataValue& list) {
        if (!list.isList()) return;
        // Pushed back to front, so that the first one written is popped first. For [A, B] the
        // stack holds B, then A; A is popped and its children land above B, so they come before
        // it.
        for (auto it = list.asList().rbegin(); it != list.asList().rend(); ++it) {
            pending.push_back(&*it);
        }
    };
    pushAll(objects);
    while (!pending.empty()) {
        const DataValue& object = *pending.back();
        pending.pop_back();
        if (const DataValue* children = object.find("children")) pushAll(*children);
        const DataValue* path = object.find("template");
        // Bad paths are passed over without an error: this list only serves to read files early,
        // and checkTemplate reports them when the scene is built.
        if (path == nullptr || !path->isString() || !isSafeTemplatePath(path->asString())) continue;
        if (std::find(names.begin(), names.end(), path->asString()) == names.end()) {
            names.push_back(path->asString());
        }
    }
    return names;
}

}  // namespace

ContentLibrary::ContentLibrary(std::filesystem::path contentDir, const ComponentRegistry& registry)
    : contentDir_(std::move(contentDir)), registry_(registry) {
    const auto scenesDir = contentDir_ / "scenes";
    // With an error code, a folder that cannot be looked at ends in the same SceneDataError as a
    // missing one, not in a filesystem exception.
    std::error_code error;
    if (!std::filesystem::is_directory(scenesDir, error)) {
        throw SceneDataError(fmt::format("{}: no scenes folder", scenesDir.string()));
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(scenesDir, error)) {
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    }
    // A directory lists its entries in no fixed order. Sorted, two scenes with the same index
    // always give the same message, naming the later file as the culprit.
    std::sort(files.begin(), files.end());
    // Only the head of each file is read here, up to its name and index: the objects are read
    // with the scene's first load, and checked then.
    constexpr std::string_view kHead[] = {"name", "index"};
    for (const auto& file : files) {
        const std::string where = label(file);
        const DataValue scene = readJsonFileShallow(file, where, kHead);
        const DataValue* name = scene.find("name");
        const DataValue* index = scene.find("index");
        checkSceneKeys(scene, where);
        if (name == nullptr || !name->isString() || name->asString().empty()) {
            throw SceneDataError(where + ": field 'name': a scene needs a name");
        }
        // The upper bound is tested before the cast below, which could not hold a larger number.
        if (index == nullptr || !index->isInteger() || index->asNumber() < 0 ||
            index->asNumber() > std::numeric_limits<int>::max()) {
            throw SceneDataError(where +
                                 ": field 'index': a scene needs a build index (0 or more)");
        }
        const int buildIndex = static_cast<int>(index->asNumber());
        // Looked up first because emplace would quietly keep the older scene and drop this one.
        if (auto it = scenes_.find(buildIndex); it != scenes_.end()) {
            throw SceneDataError(
                fmt::format("{}: field 'index': build index {} is already used by {}", where,
                            buildIndex, label(it->second.file)));
        }
        std::string sceneName = name->asString();
        // The empty last field marks the objects as not read yet; populate fills it at the first
        // load.
        scenes_.emplace(buildIndex, SceneFile{std::move(sceneName), file, std::nullopt});
    }
}

ContentLibrary::~ContentLibrary() = default;

// Starts reading a scene's file in the background for a later populate. Does nothing for an
// unknown index or for a scene whose objects are already held. A new read ahead takes the place of
// the one before.
void ContentLibrary::readAhead(int buildIndex) {
    const auto it = scenes_.find(buildIndex);
    if (it == scenes_.end() || it->second.objects) return;
    // Then the files of the templates the scene copies: the thread knows nothing of the
    // library's state (what is loaded, overridden or made), so it takes each template's own
    // file, which the load only takes when it is the one to read.
    const auto followUp = [contentDir = contentDir_](const DataValue& scene) {
        std::vector<JsonPrefetch::File> files;
        const DataValue* objects = scene.find("objects");
        if (objects == nullptr) return files;
        // The names have passed isSafeTemplatePath already, so they can be joined to the folder as
        // they are.
        for (const std::string& name : templatesNamedIn(*objects)) {
            std::filesystem::path file = contentDir / "templates" / (name + ".json");
            std::string fileLabel = contentLabel(contentDir, file);
            files.push_back({std::move(file), std::move(fileLabel)});
        }
        return files;
    };
    sceneAhead_ = std::make_unique<JsonPrefetch>(
        std::vector<JsonPrefetch::File>{{it->second.file, label(it->second.file)}}, followUp);
}

// Shortens a path for messages, counting from the content folder's parent so that the folder's own
// name stays in: with /game/content, the file /game/content/scenes/a.json becomes
// content/scenes/a.json. A file elsewhere, such as an override, keeps its full path. Works on the
// text alone, without touching the disk.
std::string contentLabel(const std::filesystem::path& contentDir,
                         const std::filesystem::path& file) {
    const auto relative = file.lexically_relative(contentDir.parent_path());
    return relative.empty() || *relative.begin() == ".." ? file.string() : relative.string();
}

std::optional<std::string> ContentLibrary::sceneName(int buildIndex) const {
    auto it = scenes_.find(buildIndex);
    if (it == scenes_.end()) return std::nullopt;
    return it->second.name;
}

// Names, unlike indexes, are not checked for duplicates; of two scenes with the same name, the
// first met in this walk is returned.
std::optional<int> ContentLibrary::sceneIndex(std::string_view name) const {
    for (const auto& [index, scene] : scenes_) {
        if (scene.name == name) return index;
    }
    return std::nullopt;
}

// Gets the scene's objects (kept from an earlier load, read ahead, or read now), has its
// templates' files read in the background, builds everything in staging and commits it last. An
// exception on the way therefore leaves the commit undone. Throws SceneDataError for an unknown
// index.
void ContentLibrary::populate(World& world, int buildIndex) {
    auto it = scenes_.find(buildIndex);
    if (it == scenes_.end()) {
        throw SceneDataError(fmt::format("there is no scene with build index {}", buildIndex));
    }
    SceneFile& scene = it->second;
    const std::string where = label(scene.file);
    // What was read ahead serves the first load only; a read ahead of this scene also holds its
    // templates' files.
    std::unique_ptr<JsonPrefetch> prefetch = std::move(sceneAhead_);
    bool isReadAhead = false;
    // The objects stay in the library after the first load, so loading the scene again does not
    // read its file.
    if (!scene.objects) {
        // When the read ahead was for another scene, this yields nothing and the file is read
        // below.
        std::optional<DataValue> ahead = prefetch ? prefetch->take(scene.file) : std::nullopt;
        isReadAhead = ahead.has_value();
        DataValue description = ahead ? std::move(*ahead) : readJsonFile(scene.file, where);
        checkSceneKeys(description, where);
        // Set before the search, so a scene without an "objects" key counts as loaded and empty.
        scene.objects = DataValue::List{};
        for (auto& [key, value] : description.asMap()) {
            if (key == "objects") scene.objects = std::move(value);
        }
    }
    // Without this scene's own read ahead, a fresh one is started for just the template files the
    // build will need; any left from another scene is dropped here.
    if (!isReadAhead) {
        std::vector<JsonPrefetch::File> files;
        for (auto& file : templateFilesNamedIn(world, *scene.objects)) {
            // Made before the move, which leaves the path without its text.
            std::string fileLabel = label(file);
            files.push_back({std::move(file), std::move(fileLabel)});
        }
        prefetch = std::make_unique<JsonPrefetch>(std::move(files));
    }
    std::vector<SceneObject*> roots;
    {
        // Lends the read-ahead files to loadTemplateFile for the length of the build. Done takes
        // the pointer back even when the build throws; otherwise it would point at an object that
        // dies with this call.
        prefetch_ = prefetch.get();
        struct Done {
            JsonPrefetch*& prefetch;
            ~Done() { prefetch = nullptr; }
        } done{prefetch_};
        // The first callback supplies a template's root, loading it if need be; the second only
        // checks that the template exists. Both lead back into this library, so a template may
        // name others.
        SceneBuilder builder(
            world, registry_, where, ObjectSpace::Staging,
            [this, &world](std::string_view path) -> SceneObject& {
                return templateRoot(world, path);
            },
            [this](std::string_view path) { checkTemplate(path); });
        roots = builder.buildRoots(*scene.objects);
    }
    // Frees whatever the build did not take before the objects enter the world.
    prefetch.reset();
    world.commitStaged(roots);
}

// Leaves out what the build will not read from the content folder: overridden templates, those
// without a file there, and those whose root is still alive in this world.
std::vector<std::filesystem::path> ContentLibrary::templateFilesNamedIn(
    const World& world, const DataValue& objects) const {
    std::vector<std::filesystem::path> files;
    for (const std::string& name : templatesNamedIn(objects)) {
        if (overrides_.contains(name) || !hasTemplateFile(name)) continue;
        if (auto loaded = templates_.find(name); loaded != templates_.end() &&
                                                 loaded->second.world == &world &&
                                                 loaded->second.root) {
            continue;
        }
        files.push_back(templateFile(name));
    }
    return files;
}

// An override wins over the content folder. The extension is added to the text, not swapped in, so
// "a.b" gives "a.b.json". Neither the path nor the file's existence is checked here.
std::filesystem::path ContentLibrary::templateFile(std::string_view path) const {
    if (auto it = overrides_.find(path); it != overrides_.end()) return it->second;
    return contentDir_ / "templates" / (std::string(path) + ".json");
}

// An override decides alone: if its file has gone, the answer is false even when the content
// folder or the maker has a template of that name.
bool ContentLibrary::hasTemplate(std::string_view path) const {
    if (!isSafeTemplatePath(path)) return false;
    std::error_code error;
    if (auto it = overrides_.find(path); it != overrides_.end()) {
        return std::filesystem::is_regular_file(it->second, error);
    }
    return hasTemplateFile(path) || isMade(path);
}

// Splits at the last slash: "levels/01" looks for "01" in the folder "levels". A name without a
// slash is looked for in the templates folder itself, under the empty folder name.
bool ContentLibrary::hasTemplateFile(std::string_view path) const {
    const auto slash = path.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? "" : path.substr(0, slash);
    const std::string_view name = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
    return templateFilesIn(folder).contains(name);
}

const std::set<std::string, std::less<>>& ContentLibrary::templateFilesIn(
    std::string_view folder) const {
    // The content folder does not change while the game runs: each folder is listed once, which
    // is cheaper than looking for each file (the menu asks for its 500 levels at every start).
    if (auto it = templateFolders_.find(folder); it != templateFolders_.end()) return it->second;
    // Read with the system's own listing, which says which entries are plain files without a
    // path made for each (a levels folder holds hundreds); links and entries of an unknown kind
    // are looked up.
    std::set<std::string, std::less<>> files;
    const std::filesystem::path dir = contentDir_ / "templates" / folder;
    // A folder that cannot be opened gives an empty set, which is remembered like any other, so it
    // is not tried again.
    if (DIR* listing = opendir(dir.c_str())) {
        constexpr std::string_view kExtension = ".json";
        while (const dirent* entry = readdir(listing)) {
            const std::string_view fileName = entry->d_name;
            // The size test also drops a file called just ".json", whose template name would be
            // empty.
            if (fileName.size() <= kExtension.size() || !fileName.ends_with(kExtension)) continue;
            std::error_code notAFile;
            // Folders fail this test even when their name ends in .json. A link that leads nowhere
            // sets the error code and is left out rather than throwing.
            if (entry->d_type == DT_REG ||
                ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) &&
                 std::filesystem::is_regular_file(dir / entry->d_name, notAFile))) {
                files.emplace(fileName.substr(0, fileName.size() - kExtension.size()));
            }
        }
        closedir(listing);
    }
    return templateFolders_.emplace(std::string(folder), std::move(files)).first->second;
}

// True only for a template that nothing but the maker supplies: an override or a file in the
// content folder comes first. The maker may be unset, so that is tested before it is called.
bool ContentLibrary::isMade(std::string_view path) const {
    return maker_.makes && overrides_.find(path) == overrides_.end() && maker_.makes(path) &&
           !hasTemplateFile(path);
}

// The path is checked first, for a message of its own: hasTemplate would merely answer false for a
// malformed one.
void ContentLibrary::checkTemplate(std::string_view path) const {
    if (!isSafeTemplatePath(path)) {
        throw SceneDataError(
            fmt::format("'{}' is not a template path (plain names separated by '/')", path));
    }
    if (!hasTemplate(path)) {
        throw SceneDataError(
            fmt::format("there is no template '{}' ({})", path, label(templateFile(path))));
    }
}

// Returns the root already built when it belongs to this world and still exists; otherwise builds
// it anew. A root from another world is never handed out.
SceneObject& ContentLibrary::templateRoot(World& world, std::string_view path) {
    if (auto it = templates_.find(path); it != templates_.end()) {
        if (it->second.world == &world && it->second.root) return *it->second.root;
    }
    checkTemplate(path);
    return loadTemplateFile(world, std::string(path), templateFile(path), isMade(path));
}

// Reads one template and builds its root, coming back here through templateRoot for each template
// inside it that is not loaded yet. loading_ lists the ones under way, outermost first: if a
// copies b and b copies a, the list is [a, b] when a is asked for again, and that ends in an error
// instead of endless recursion.
SceneObject& ContentLibrary::loadTemplateFile(World& world, const std::string& path,
                                              const std::filesystem::path& file, bool made) {
    if (std::find(loading_.begin(), loading_.end(), path) != loading_.end()) {
        throw SceneDataError(
            fmt::format("{}: template '{}' contains a copy of itself", label(file), path));
    }
    loading_.push_back(path);
    // Takes the name off again on an exception too; a leftover would make the next load of this
    // template look like a copy of itself.
    struct Done {
        std::vector<std::string>& loading;
        ~Done() { loading.pop_back(); }
    } done{loading_};
    const std::string where = label(file);
    // Asked for by file, not by template name. A made template has no file, and outside populate
    // there is nothing lent to take from.
    std::optional<DataValue> prefetched =
        made || prefetch_ == nullptr ? std::nullopt : prefetch_->take(file);
    const DataValue description = made         ? parseJson(maker_.text(path), where)
                                  : prefetched ? std::move(*prefetched)
                                               : readJsonFile(file, where);
    SceneBuilder builder(
        world, registry_, where, ObjectSpace::Template,
        [this, &world](std::string_view inner) -> SceneObject& {
            return templateRoot(world, inner);
        },
        [this](std::string_view inner) { checkTemplate(inner); });
    SceneObject& root = builder.buildTemplate(description);
    // The old root goes only once the new one is complete, so a load that fails leaves the former
    // template in use.
    if (auto it = templates_.find(path); it != templates_.end() && it->second.root) {
        world.discard(*it->second.root);
    }
    templates_[path] = LoadedTemplate{&world, Ref<SceneObject>(root)};
    return root;
}

// Loads the file at once, replacing a root already held under that name, so a broken override
// shows here and not in a later scene.
void ContentLibrary::overrideTemplate(World& world, std::string_view path,
                                      const std::filesystem::path& file) {
    if (!isSafeTemplatePath(path)) {
        throw SceneDataError(fmt::format("'{}' is not a template path", path));
    }
    loadTemplateFile(world, std::string(path), file);
    // Recorded after the load: if that throws, the earlier override, or none, stays in force.
    overrides_[std::string(path)] = file;
}

}  // namespace velmoro::engine
