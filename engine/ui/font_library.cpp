// Rasterising DejaVu Sans into an ImGui font atlas on demand.
#include "engine/ui/font_library.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <stb_truetype.h>

#include "engine/core/whole_file.h"

namespace velmoro::engine {
namespace {

// Rasterised sizes: tiny text is unreadable anyway, and very large text is scaled up from the
// largest size rather than growing the atlas past what a phone's GPU takes.
constexpr int kMinRasterSize = 6;
constexpr int kMaxRasterSize = 160;
// Past these counts new sizes and glyphs fall back to the nearest size and the '?' glyph.
constexpr std::size_t kMaxSizes = 24;
constexpr std::size_t kMaxExtraGlyphs = 1024;
constexpr float kFirstSize = 16.0f;

// Printable ASCII is rasterised at every size, so that digits and plain text drawn without
// being asked for first (a countdown, an overlay's label) always show.
constexpr ImWchar kAlwaysRasterised[] = {0x20, 0x7E, 0};

bool isAlwaysRasterised(unsigned int c) {
    return c >= kAlwaysRasterised[0] && c <= kAlwaysRasterised[1];
}

// The entry of `sorted` (a std::set or std::map of sizes) nearest to size; a tie goes to the
// smaller.
template <class Sorted, class KeyOf>
typename Sorted::const_iterator nearestEntry(const Sorted& sorted, int size, KeyOf keyOf) {
    const auto above = sorted.lower_bound(size);
    if (above == sorted.end()) return std::prev(above);
    if (keyOf(*above) == size || above == sorted.begin()) return above;
    const auto below = std::prev(above);
    return size - keyOf(*below) <= keyOf(*above) - size ? below : above;
}

bool initFont(stbtt_fontinfo& info, const unsigned char* data, int fontNo) {
    const int offset = stbtt_GetFontOffsetForIndex(data, fontNo);
    return offset >= 0 && stbtt_InitFont(&info, data, offset) != 0;
}

// Adds to the font, as glyphs without pixels, the glyphs in `ranges` that the font file has and
// the font lacks, each with the advance ImGui's stb_truetype builder gives it.
void addMeasures(ImFont& font, const ImFontConfig& config, const stbtt_fontinfo& info,
                 const ImWchar* ranges) {
    const float scale = stbtt_ScaleForPixelHeight(&info, config.SizePixels);
    for (const ImWchar* range = ranges; range[0] != 0 && range[1] != 0; range += 2) {
        for (unsigned int c = range[0]; c <= range[1]; ++c) {
            const auto codepoint = static_cast<ImWchar>(c);
            if (font.FindGlyphNoFallback(codepoint) != nullptr) continue;
            const int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
            if (glyph == 0) continue;
            int advance = 0;
            int leftBearing = 0;
            stbtt_GetGlyphHMetrics(&info, glyph, &advance, &leftBearing);
            font.AddGlyph(&config, codepoint, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                          scale * static_cast<float>(advance));
        }
    }
}

// What ImGui's stb_truetype builder makes of each font of the atlas, step for step, but for
// the packing and rasterising: the same glyphs with the same advances, ascent and descent, so
// that ImGui measures text exactly as with the rasterised atlas.
bool measureGlyphs(ImFontAtlas* atlas) {
    for (ImFontConfig& config : atlas->ConfigData) {
        stbtt_fontinfo info;
        if (!initFont(info, static_cast<const unsigned char*>(config.FontData), config.FontNo))
            return false;
        const float scale = stbtt_ScaleForPixelHeight(&info, config.SizePixels);
        int ascent = 0;
        int descent = 0;
        int lineGap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
        const auto rounded = [scale](int unscaled) {
            return ImFloor(static_cast<float>(unscaled) * scale + (unscaled > 0 ? 1.0f : -1.0f));
        };
        ImFont* font = config.DstFont;
        ImFontAtlasBuildSetupFont(atlas, font, &config, rounded(ascent), rounded(descent));
        addMeasures(*font, config, info, config.GlyphRanges);
    }
    for (ImFont* font : atlas->Fonts) font->BuildLookupTable();
    atlas->TexReady = true;
    return true;
}

const ImFontBuilderIO kMeasuringBuilder{measureGlyphs};

// Keeps, in ImGui's form (pairs of a first and a last code point, closed by a 0), the glyph
// ranges of `runs` (in that form) and of the code points in `more`, joined where they meet.
// ImGui's own ranges builder walks every code point of the plane for each list it makes.
const ImWchar* keepRanges(const ImWchar* runs, const std::set<std::uint16_t>& more,
                          std::vector<std::uint16_t>& kept) {
    std::vector<std::pair<unsigned int, unsigned int>> spans;
    for (const ImWchar* run = runs; run[0] != 0 && run[1] != 0; run += 2)
        spans.emplace_back(run[0], run[1]);
    for (const std::uint16_t c : more) spans.emplace_back(c, c);
    std::sort(spans.begin(), spans.end());
    kept.clear();
    for (const auto& [first, last] : spans) {
        if (!kept.empty() && first <= static_cast<unsigned int>(kept.back()) + 1) {
            kept.back() = static_cast<std::uint16_t>(std::max<unsigned int>(kept.back(), last));
        } else {
            kept.push_back(static_cast<std::uint16_t>(first));
            kept.push_back(static_cast<std::uint16_t>(last));
        }
    }
    kept.push_back(0);
    return kept.data();
}

}  // namespace

FontLibrary::FontLibrary(const std::filesystem::path& file, Glyphs glyphs)
    : file_(file), glyphs_(glyphs), atlas_(std::make_unique<ImFontAtlas>()) {
    std::optional<std::string> bytes = readWholeFile(file_);
    if (!bytes) {
        throw FontError(fmt::format(
            "the widgets' font {} is missing; install the Debian package fonts-dejavu-core",
            file_.string()));
    }
    data_ = std::move(*bytes);
    if (glyphs == Glyphs::Measured) atlas_->FontBuilderIO = &kMeasuringBuilder;
    // ImGui asserts on a file it cannot read, so the file is checked here first.
    stbtt_fontinfo info;
    if (data_.empty() || !initFont(info, reinterpret_cast<const unsigned char*>(data_.data()), 0)) {
        throw FontError(fmt::format("{} is not a TrueType font", file_.string()));
    }
    sizes_.insert(rasterSize(kFirstSize));
    // The atlas is built when first needed, once the first frame has asked for its sizes:
    // built now, it would be built again at once.
    isDirty_ = true;
}

FontLibrary::~FontLibrary() {
    takeBackFontData();
}

void FontLibrary::takeBackFontData() {
    for (ImFontConfig& config : atlas_->ConfigData) config.FontDataOwnedByAtlas = false;
}

int FontLibrary::rasterSize(float pixelSize) {
    if (!std::isfinite(pixelSize)) return kMinRasterSize;
    const long rounded =
        std::lround(std::clamp(pixelSize, 0.0f, static_cast<float>(kMaxRasterSize)));
    return std::clamp(static_cast<int>(rounded), kMinRasterSize, kMaxRasterSize);
}

void FontLibrary::request(std::string_view utf8, float pixelSize) {
    const int size = rasterSize(pixelSize);
    if (!sizes_.contains(size) && sizes_.size() < kMaxSizes) {
        sizes_.insert(size);
        isDirty_ = true;
    }
    // Past the last size, the text is drawn at the nearest one, which then needs its glyphs.
    std::set<std::uint16_t>* drawn =
        glyphs_ == Glyphs::Rasterised
            ? &drawnGlyphs_[*nearestEntry(sizes_, size, [](int s) { return s; })]
            : nullptr;
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    while (p < end) {
        unsigned int c = 0;
        p += ImTextCharFromUtf8(&c, p, end);
        if (c > 0xFFFF) continue;
        const auto glyph = static_cast<std::uint16_t>(c);
        if (c > 0xFF && !extraGlyphs_.contains(glyph)) {
            // Past the last one, a new symbol is drawn as the fallback.
            if (extraGlyphs_.size() >= kMaxExtraGlyphs) continue;
            extraGlyphs_.insert(glyph);
            isDirty_ = true;
        }
        if (drawn != nullptr && c >= 0x20 && !isAlwaysRasterised(c) && drawn->insert(glyph).second)
            isDirty_ = true;
    }
}

bool FontLibrary::rebuildIfNeeded() {
    if (!isDirty_) return false;
    build();
    return true;
}

void FontLibrary::build() {
    takeBackFontData();
    atlas_->Clear();
    fonts_.clear();
    const ImWchar* measuredRanges =
        keepRanges(atlas_->GetGlyphRangesDefault(), extraGlyphs_, measuredRanges_);
    rasterisedRanges_.clear();
    for (int size : sizes_) {
        const ImWchar* ranges = measuredRanges;
        if (glyphs_ == Glyphs::Rasterised) {
            std::set<std::uint16_t>& drawn = drawnGlyphs_[size];
            // The fallback for glyphs the font lacks is drawn at every size.
            if (extraGlyphs_.contains(IM_UNICODE_CODEPOINT_INVALID))
                drawn.insert(IM_UNICODE_CODEPOINT_INVALID);
            ranges = keepRanges(kAlwaysRasterised, drawn, rasterisedRanges_[size]);
        }
        ImFontConfig config;
        // Said to be the atlas's, ImGui takes the file's bytes as they are instead of copying
        // them for every size at every rebuild; they are taken back before it would free them.
        config.FontDataOwnedByAtlas = true;
        // Every size is rasterised exactly, so sub-pixel oversampling buys little.
        config.OversampleH = 1;
        config.OversampleV = 1;
        config.PixelSnapH = true;
        fonts_[size] = atlas_->AddFontFromMemoryTTF(data_.data(), static_cast<int>(data_.size()),
                                                    static_cast<float>(size), &config, ranges);
    }
    if (!atlas_->Build()) throw FontError(fmt::format("cannot rasterise {}", file_.string()));
    if (glyphs_ == Glyphs::Rasterised) addUnrasterisedMeasures();
    isDirty_ = false;
    ++generation_;
}

void FontLibrary::addUnrasterisedMeasures() {
    stbtt_fontinfo info;
    if (!initFont(info, reinterpret_cast<const unsigned char*>(data_.data()), 0)) return;
    for (const auto& [size, font] : fonts_) {
        // The lookup table puts a tab made from the space last; it is made again below, and the
        // fallback chosen again, from all the glyphs.
        if (!font->Glyphs.empty() && font->Glyphs.back().Codepoint == '\t') font->Glyphs.pop_back();
        addMeasures(*font, *font->ConfigData, info, measuredRanges_.data());
        font->FallbackChar = static_cast<ImWchar>(-1);
        font->BuildLookupTable();
    }
}

ImFont& FontLibrary::nearest(float pixelSize) {
    if (fonts_.empty()) build();
    return *nearestEntry(fonts_, rasterSize(pixelSize), [](const auto& entry) {
                return entry.first;
            })->second;
}

FontMetrics FontLibrary::metrics(float pixelSize) {
    const ImFont& font = nearest(pixelSize);
    const float scale = pixelSize / font.FontSize;
    return {font.Ascent * scale, -font.Descent * scale};
}

float FontLibrary::width(std::string_view utf8, float pixelSize) {
    const ImFont& font = nearest(pixelSize);
    return font.CalcTextSizeA(pixelSize, FLT_MAX, 0.0f, utf8.data(), utf8.data() + utf8.size()).x;
}

}  // namespace velmoro::engine
