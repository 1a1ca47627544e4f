// Image decoding and PNG writing through stb_image and stb_image_write.
#include "engine/render/image.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include <stb_image.h>
#include <stb_image_write.h>

namespace velmoro::engine {
namespace {

// The same pixels with the rows in the other order.
std::vector<std::uint8_t> flippedRows(const std::uint8_t* pixels, int width, int height) {
    // Four bytes a pixel; widening before the multiplication keeps a large width from overflowing
    // int.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> out(rowBytes * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        // With height 3, output row 0 takes source row 2 and row 2 takes row 0. Flipping twice
        // restores the order, so decoding and writing share this.
        std::copy_n(pixels + static_cast<std::size_t>(height - 1 - row) * rowBytes, rowBytes,
                    out.data() + static_cast<std::size_t>(row) * rowBytes);
    }
    return out;
}

}  // namespace

// Pixels are paired by their place in the byte arrays, up to the shorter one; width and height
// play no part.
PictureDifference differenceOf(const Image& a, const Image& b, int small) {
    PictureDifference d;
    const std::size_t size = std::min(a.rgba.size(), b.rgba.size());
    for (std::size_t p = 0; p + 3 < size; p += 4) {
        int worst = 0;
        // Alpha, the fourth byte, is left out.
        for (std::size_t c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(a.rgba[p + c] - b.rgba[p + c]));
        d.largest = std::max(d.largest, worst);
        // A pixel counts once however many channels differ, and a difference equal to `small` does
        // not count.
        if (worst > small) ++d.pixelsOver;
    }
    return d;
}

std::optional<Image> decodeImage(std::span<const unsigned char> bytes, std::string& why) {
    // stb_image takes the length as an int.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        why = "too large";
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 asks for RGBA whatever the file holds; `channels` receives the file's own count.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                            &height, &channels, 4);
    if (pixels == nullptr) {
        why = stbi_failure_reason();
        return std::nullopt;
    }
    // Copies the pixels, so stb_image's buffer can be freed next.
    Image image{width, height, flippedRows(pixels, width, height)};
    stbi_image_free(pixels);
    return image;
}

bool writePng(const Image& image, const std::filesystem::path& file) {
    const std::size_t expected =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
    // flippedRows reads width * height * 4 bytes unchecked, so a 2 by 2 image must hold exactly
    // 16.
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() != expected) return false;
    const std::vector<std::uint8_t> topFirst =
        flippedRows(image.rgba.data(), image.width, image.height);
    return stbi_write_png(file.c_str(), image.width, image.height, 4, topFirst.data(),
                          image.width * 4) != 0;
}

}  // namespace velmoro::engine
