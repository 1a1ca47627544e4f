// The headless painter's measuring.
#include "engine/ui/null_painter.h"

namespace velmoro::engine {

// Both measuring calls hand the font library what they need, let it rebuild and only then read the
// measure, so a size that was not requested beforehand still works.
NullPainter::NullPainter(const std::filesystem::path& fontFile) : fonts_(fontFile, FontLibrary::Glyphs::Measured) {}

FontMetrics NullPainter::fontMetrics(float pixelSize) {
    fonts_.request({}, pixelSize);
    fonts_.rebuildIfNeeded();
    return fonts_.metrics(pixelSize);
}

float NullPainter::textWidth(std::string_view utf8, float pixelSize) {
    fonts_.request(utf8, pixelSize);
    fonts_.rebuildIfNeeded();
    return fonts_.width(utf8, pixelSize);
}

}  // namespace velmoro::engine
