// Decoding sprites with stb_image.
#include "engine/ui/sprite_library.h"

#include <fmt/format.h>
#include <stb_image.h>

namespace velmoro::engine {
namespace {

// Larger images than this are refused rather than decoded into hundreds of megabytes.
constexpr int kMaxSide = 8192;

// stb_image has no reason to give until something has failed, hence the null check.
const char* failureReason() {
    const char* reason = stbi_failure_reason();
    return reason != nullptr ? reason : "unknown error";
}

}  // namespace

bool isValidSpritePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || !path.ends_with(".png")) return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part = path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Checks one name between slashes at a time: "ui//a.png" fails on an empty part and
        // "ui/../a.png" on "..", so an accepted path has no step up out of the folder.
        if (part.empty() || part == "." || part == ".." ||
            part.find('\\') != std::string_view::npos) {
            return false;
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

SpriteLibrary::SpriteLibrary(std::filesystem::path directory) : directory_(std::move(directory)) {}

// The reference stays valid across later loads, since map entries do not move on insertion and
// none are erased.
const SpriteLibrary::Result& SpriteLibrary::load(std::string_view path) {
    if (auto it = loaded_.find(path); it != loaded_.end()) return it->second;
    Result result;
    const std::filesystem::path file = directory_ / std::filesystem::path(std::string(path));
    if (!isValidSpritePath(path)) {
        result.error =
            fmt::format("'{}' is not a sprite path (a relative path to a .png file)", path);
    } else {
        int width = 0;
        int height = 0;
        int channels = 0;
        // Reads the dimensions without decoding, so an oversized image is refused before memory
        // for its pixels is taken.
        if (stbi_info(file.c_str(), &width, &height, &channels) == 0) {
            result.error =
                fmt::format("cannot read the sprite {}: {}", file.string(), failureReason());
        } else if (width > kMaxSide || height > kMaxSide) {
            result.error = fmt::format("the sprite {} is {}x{}, larger than {} pixels a side",
                                       file.string(), width, height, kMaxSide);
        } else if (stbi_uc* pixels = stbi_load(file.c_str(), &width, &height, &channels, 4)) {
            // The 4 passed to stbi_load forces RGBA output whatever the file holds; channels
            // receives the file's own count and is not used.
            auto sprite = std::make_shared<Sprite>();
            sprite->path = std::string(path);
            sprite->width = width;
            sprite->height = height;
            // The cast makes the whole product a size_t; a 100x50 image copies 20000 bytes.
            sprite->rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
            // Ids start at 1 and advance only on success, so 0 is left to a Sprite not decoded
            // here.
            sprite->id = nextId_++;
            stbi_image_free(pixels);
            result.sprite = std::move(sprite);
        } else {
            result.error =
                fmt::format("cannot decode the sprite {}: {}", file.string(), failureReason());
        }
    }
    // A path already in the map returned at the top, so its failure is not recorded again.
    if (!result.error.empty()) errors_.push_back(result.error);
    return loaded_.emplace(std::string(path), std::move(result)).first->second;
}

}  // namespace velmoro::engine
