// Checking sprite paths in scene data.
#include "engine/ui/sprite_ref.h"

#include <fmt/format.h>
#include <stb_image.h>

#include "engine/core/world.h"
#include "engine/scene/content_library.h"
#include "engine/ui/sprite_library.h"

namespace velmoro::engine {

// Turns scene data into a sprite path. Null gives an empty reference, a string must look like a
// relative .png path, and anything else goes to ctx.fail, which the following steps rely on not
// returning.
void FieldCodec<SpriteRef>::load(SpriteRef& out, const DataValue& v, LoadContext& ctx) {
    if (v.isNull()) {
        out = SpriteRef();
        return;
    }
    if (!v.isString()) ctx.fail(fmt::format("expected a sprite path, found {}", v.kindName()));
    const std::string& path = v.asString();
    if (!isValidSpritePath(path)) {
        ctx.fail(fmt::format("'{}' is not a sprite path (a relative path of names ending in .png)",
                             path));
    }
    // A world whose scenes come from another kind of source skips the disk check. stbi_info reads
    // just the header, so no pixels are decoded here.
    if (const auto* content = dynamic_cast<const ContentLibrary*>(ctx.world().sceneSource())) {
        const std::filesystem::path file = content->contentDir() / "sprites" / path;
        int width = 0;
        int height = 0;
        int channels = 0;
        if (stbi_info(file.c_str(), &width, &height, &channels) == 0) {
            ctx.fail(
                fmt::format("the sprite {} is missing or not a readable image", file.string()));
        }
    }
    out = SpriteRef{path};
}

}  // namespace velmoro::engine
