// FontLibrary: the widgets' font (DejaVu Sans), rasterised on the CPU into a Dear ImGui font
// atlas at the pixel sizes that the widgets use. Each size rasterises printable ASCII and the
// other glyphs asked for at that size; every other glyph of Latin-1 and of those asked for at
// any size is there as a measure without pixels, so text measures the same whatever was drawn
// before. Headless, where nothing is drawn, the atlas holds the same measures and no pixels at
// all, so that text measures the same with a GL painter and headless.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/painter_2d.h"

struct ImFont;
struct ImFontAtlas;

namespace velmoro::engine {

// The font file is missing or cannot be read as a TrueType font.
class FontError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class FontLibrary {
  public:
    // Where fonts-dejavu-core installs DejaVu Sans.
    static constexpr const char* kDefaultFontFile =
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    enum class Glyphs {
        Rasterised,  // measures and pixels, for drawing
        Measured,    // measures only: the atlas has no texture
    };

    // Reads the font file (DejaVu Sans by default); throws FontError naming the file and the
    // Debian package when it is missing or not a font.
    explicit FontLibrary(const std::filesystem::path& file = kDefaultFontFile,
                         Glyphs glyphs = Glyphs::Rasterised);
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;
    ~FontLibrary();

    // Notes that text will be drawn at pixelSize, so that the size and the text's glyphs are
    // in the atlas after the next rebuild. A glyph drawn before that rebuild is measured right
    // but not drawn.
    void request(std::string_view utf8, float pixelSize);
    // Rasterises what was requested since the last rebuild. True when the atlas was rebuilt:
    // fonts taken from it before are gone and its texture must be uploaded again.
    bool rebuildIfNeeded();
    // Counts rebuilds, so that a GPU copy of the atlas can tell it is stale.
    std::uint64_t generation() const { return generation_; }

    // The rasterised font closest to pixelSize (it draws at any size, scaled).
    ImFont& nearest(float pixelSize);
    FontMetrics metrics(float pixelSize);
    float width(std::string_view utf8, float pixelSize);
    ImFontAtlas& atlas() { return *atlas_; }

    // The pixel size a request for pixelSize is rasterised at.
    static int rasterSize(float pixelSize);

  private:
    void build();
    // Makes the atlas forget that it owns the font file's bytes, which are data_.
    void takeBackFontData();

    // Adds the measures of the glyphs measuredRanges_ holds and the rasterised fonts lack.
    void addUnrasterisedMeasures();

    std::filesystem::path file_;
    std::string data_;  // the font file's bytes
    Glyphs glyphs_;
    std::unique_ptr<ImFontAtlas> atlas_;
    // Glyph ranges the atlas points into: every glyph measured, and per size the rasterised.
    std::vector<std::uint16_t> measuredRanges_;
    std::map<int, std::vector<std::uint16_t>> rasterisedRanges_;
    std::set<int> sizes_;
    std::set<std::uint16_t> extraGlyphs_;  // code points beyond Latin-1
    // Per size, the glyphs beyond printable ASCII asked for at it (rasterised atlases only).
    std::map<int, std::set<std::uint16_t>> drawnGlyphs_;
    std::map<int, ImFont*> fonts_;
    bool isDirty_ = false;
    std::uint64_t generation_ = 0;
};

}  // namespace velmoro::engine
