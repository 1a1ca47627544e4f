// Materials and their textures read from the content folder, and material fields.
#include "engine/render/material_library.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "engine/core/errors.h"
#include "engine/core/world.h"
#include "engine/mesh/content_file.h"
#include "engine/mesh/library_field.h"
#include "engine/scene/json_data.h"

namespace velmoro::engine {
namespace {

// Field readers' view of one key of a material file, which refers to nothing else.
class MaterialFileContext final : public LoadContext {
  public:
    // `where` names the file and the key, and starts every message that fail() throws.
    explicit MaterialFileContext(std::string where) : where_(std::move(where)) {}

    World& world() override { fail("a material cannot refer to the world"); }
    SceneObject& resolveObject(std::string_view) override {
        fail("a material cannot refer to objects");
    }
    void checkTemplate(std::string_view) override { fail("a material cannot refer to templates"); }
    // Always throws, which is why world() and resolveObject() need no return statement.
    [[noreturn]] void fail(std::string_view message) override {
        throw SceneDataError(where_ + ": " + std::string(message));
    }

  private:
    std::string where_;
};

}  // namespace

MaterialLibrary::MaterialLibrary(std::filesystem::path contentDir)
    : contentDir_(std::move(contentDir)) {
    // The error_code overload reports a filesystem error through `error` instead of throwing from
    // the constructor.
    std::error_code error;
    canonicalDir_ = std::filesystem::weakly_canonical(contentDir_, error);
}

MaterialHandle MaterialLibrary::get(std::string_view name) {
    if (auto it = materials_.find(name); it != materials_.end()) return it->second;
    // load() throws before anything is stored, so a name that failed is read afresh at the next
    // call, while a loaded one keeps its handle for the library's lifetime.
    MaterialHandle material = load(name);
    materials_.emplace(std::string(name), material);
    return material;
}

MaterialHandle MaterialLibrary::load(std::string_view name) {
    // Checked before the name becomes part of a path, so a refused name never reaches the
    // filesystem.
    if (!isPlainContentName(name)) {
        throw SceneDataError("material '" + std::string(name) +
                             "': a material name is plain names under materials/ (no '..', no "
                             "absolute path)");
    }
    std::error_code error;
    const std::filesystem::path file = contentDir_ / "materials" / (std::string(name) + ".json");
    const std::string label = contentLabel(contentDir_, file);
    // With the error_code overload, a path that cannot be examined counts as no file and gets the
    // same message.
    if (!std::filesystem::is_regular_file(file, error)) {
        throw SceneDataError("unknown material '" + std::string(name) + "': no file " + label);
    }
    // is_regular_file follows symbolic links, so a plain name can still lead elsewhere; this
    // compares the file with the resolved content folder.
    if (!liesInside(canonicalDir_, file)) {
        throw SceneDataError(label + ": lies outside the content folder");
    }

    const DataValue data = readJsonFile(file, label);
    if (!data.isMap()) throw SceneDataError(label + ": a material file must hold an object");
    Color color = kWhite;
    std::shared_ptr<const Image> image;
    // Held back until the loop ends, because the Material is constructed with its colour and
    // texture, and those keys may come after a float property.
    std::vector<std::pair<std::string, float>> floats;
    for (const auto& [key, value] : data.asMap()) {
        // Made anew for each key, so a bad value is reported with the field it belongs to.
        MaterialFileContext ctx(label + ": field '" + key + "'");
        if (key == "color") {
            FieldCodec<Color>::load(color, value, ctx);
        } else if (key == "texture") {
            std::string path;
            FieldCodec<std::string>::load(path, value, ctx);
            // The label carries the material file and field into texture()'s errors, which then
            // name both the material and the image file.
            image = texture(path, label + ": field 'texture'");
        } else if (key.starts_with('_')) {
            float number = 0.0f;
            FieldCodec<float>::load(number, value, ctx);
            floats.emplace_back(key, number);
        } else {
            // Refusing other keys turns a misspelling such as "colour" into an error rather than a
            // silently white material.
            ctx.fail("unknown key (a material has color, texture and _Properties)");
        }
    }
    auto material = std::make_shared<Material>(std::string(name), color, std::move(image));
    for (const auto& [property, number] : floats) material->setFloat(property, number);
    return material;
}

std::shared_ptr<const Image> MaterialLibrary::texture(std::string_view path,
                                                      const std::string& label) {
    // Only paths that passed every check below are stored, so a hit can skip them. Materials
    // naming the same path share one Image.
    if (auto it = textures_.find(path); it != textures_.end()) return it->second;
    if (!isPlainContentName(path)) {
        throw SceneDataError(label + ": '" + std::string(path) +
                             "' is not a plain path under content/ (no '..', no absolute path)");
    }
    std::error_code error;
    // Joining an absolute path with / would discard contentDir_, so the name check has to come
    // first.
    const std::filesystem::path file = contentDir_ / std::filesystem::path(path);
    const std::string fileLabel = contentLabel(contentDir_, file);
    if (!std::filesystem::is_regular_file(file, error)) {
        throw SceneDataError(label + ": no file " + fileLabel);
    }
    if (!liesInside(canonicalDir_, file)) {
        throw SceneDataError(label + ": " + fileLabel + " lies outside the content folder");
    }
    std::ifstream in(file, std::ios::binary);
    // istreambuf_iterator reads raw bytes; a formatted istream_iterator would skip those that look
    // like whitespace.
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    std::string why;
    std::optional<Image> decoded = decodeImage(bytes, why);
    if (!decoded) {
        throw SceneDataError(label + ": " + fileLabel + " is not an image that can be read (" +
                             why + ")");
    }
    // Moves the pixels into shared ownership; the Image is const because several materials may
    // hold it.
    auto image = std::make_shared<const Image>(std::move(*decoded));
    textures_.emplace(std::string(path), image);
    return image;
}

// Defined here because it needs the complete MaterialLibrary, whose header itself includes
// material.h.
void FieldCodec<MaterialHandle>::load(MaterialHandle& out, const DataValue& v, LoadContext& ctx) {
    readFromLibrary<MaterialLibrary>(out, v, ctx, "material", "MaterialLibrary");
}

}  // namespace velmoro::engine
