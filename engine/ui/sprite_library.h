// SpriteLibrary: the widgets' PNG images under content/sprites, decoded once with stb_image
// and kept as RGBA pixels that any painter can draw (a GL painter uploads them on first use).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmoro::engine {

struct Sprite {
    std::string path;  // as scene data names it, relative to the sprite folder
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows from the top, 4 bytes a pixel
    std::uint64_t id = 0;            // unique per decoded image, for texture caches
};

// A sprite path as scene data may write it: relative, plain names, ".png".
bool isValidSpritePath(std::string_view path);

class SpriteLibrary {
  public:
    struct Result {
        std::shared_ptr<const Sprite> sprite;  // null on failure
        std::string error;                     // why, naming the file
    };

    explicit SpriteLibrary(std::filesystem::path directory);

    // The sprite at path, decoded on first use; failures are remembered and not retried.
    const Result& load(std::string_view path);
    const std::filesystem::path& directory() const { return directory_; }
    // Every failure so far, in order, once each.
    const std::vector<std::string>& errors() const { return errors_; }

  private:
    std::filesystem::path directory_;
    std::vector<std::string> errors_;
    std::map<std::string, Result, std::less<>> loaded_;
    std::uint64_t nextId_ = 1;
};

}  // namespace velmoro::engine
