// Image: decoded RGBA pixels, read from image files (textures) and written as PNG files
// (screenshots).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmoro::engine {

// RGBA, 8 bits a channel, the bottom row first (the way OpenGL stores and samples pixels).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Decodes a PNG (or another format stb_image reads); nothing, and why in `why`, when it cannot.
std::optional<Image> decodeImage(std::span<const unsigned char> bytes, std::string& why);

// How far two pictures of the same scene differ: the largest difference of a colour channel
// (0-255) and the pixels with a colour channel differing by more than `small`.
struct PictureDifference {
    int largest = 0;
    int pixelsOver = 0;
};
PictureDifference differenceOf(const Image& a, const Image& b, int small);

// Writes the image as a PNG file, top row first as viewers expect; false when it cannot.
bool writePng(const Image& image, const std::filesystem::path& file);

}  // namespace velmoro::engine
