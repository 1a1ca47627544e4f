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

// What ImGui's stb_truetype builder makes of each font of the atlas, step for step, but for
// the packing and rasterising: the same glyphs with the same advances, ascent and descent, so
// that ImGui measures text exactly as with the rasterised atlas.
bool measureGlyphs(ImFontAtlas* atlas) {
    for (ImFontConfig& config : atlas->ConfigData) {
        const auto* data = static_cast<const unsigned char*>(config.FontData);
        stbtt_fontinfo info;
        const int offset = stbtt_GetFontOffsetForIndex(data, config.FontNo);
        if (offset < 0 || stbtt_InitFont(&info, data, offset) == 0) return false;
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
        int highest = 0;
        for (const ImWchar* range = config.GlyphRanges; range[0] != 0 && range[1] != 0; range += 2)
            highest = std::max(highest, static_cast<int>(range[1]));
        ImBitVector added;
        added.Create(highest + 1);
        for (const ImWchar* range = config.GlyphRanges; range[0] != 0 && range[1] != 0; range += 2) {
            for (unsigned int c = range[0]; c <= range[1]; ++c) {
                if (added.TestBit(static_cast<int>(c))) continue;
                const int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
                if (glyph == 0) continue;
                added.SetBit(static_cast<int>(c));
                int advance = 0;
                int leftBearing = 0;
                stbtt_GetGlyphHMetrics(&info, glyph, &advance, &leftBearing);
                font->AddGlyph(&config, static_cast<ImWchar>(c), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                               0.0f, 0.0f, scale * static_cast<float>(advance));
            }
        }
    }
    for (ImFont* font : atlas->Fonts) font->BuildLookupTable();
    atlas->TexReady = true;
    return true;
}

const ImFontBuilderIO kMeasuringBuilder{measureGlyphs};

}  // namespace

FontLibrary::FontLibrary(const std::filesystem::path& file, Glyphs glyphs)
    : file_(file), atlas_(std::make_unique<ImFontAtlas>()) {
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
    const auto* bytesRead = reinterpret_cast<const unsigned char*>(data_.data());
    const int offset = data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(bytesRead, 0);
    if (offset < 0 || stbtt_InitFont(&info, bytesRead, offset) == 0) {
        throw FontError(fmt::format("{} is not a TrueType font", file_.string()));
    }
    sizes_.insert(rasterSize(kFirstSize));
    // Measures only are built when first needed, once the first frame has asked for its sizes:
    // built now, they would be built again at once.
    if (glyphs == Glyphs::Measured) {
        isDirty_ = true;
    } else {
        build();
    }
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
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    while (p < end) {
        unsigned int c = 0;
        p += ImTextCharFromUtf8(&c, p, end);
        if (c > 0xFF && c <= 0xFFFF && !extraGlyphs_.contains(static_cast<std::uint16_t>(c)) &&
            extraGlyphs_.size() < kMaxExtraGlyphs) {
            extraGlyphs_.insert(static_cast<std::uint16_t>(c));
            isDirty_ = true;
        }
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
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(atlas_->GetGlyphRangesDefault());
    for (std::uint16_t c : extraGlyphs_) builder.AddChar(c);
    ImVector<ImWchar> ranges;
    builder.BuildRanges(&ranges);
    ranges_.assign(ranges.begin(), ranges.end());
    for (int size : sizes_) {
        ImFontConfig config;
        // Said to be the atlas's, ImGui takes the file's bytes as they are instead of copying
        // them for every size at every rebuild; they are taken back before it would free them.
        config.FontDataOwnedByAtlas = true;
        // Every size is rasterised exactly, so sub-pixel oversampling buys little.
        config.OversampleH = 1;
        config.OversampleV = 1;
        config.PixelSnapH = true;
        fonts_[size] =
            atlas_->AddFontFromMemoryTTF(data_.data(), static_cast<int>(data_.size()),
                                         static_cast<float>(size), &config, ranges_.data());
    }
    if (!atlas_->Build()) throw FontError(fmt::format("cannot rasterise {}", file_.string()));
    isDirty_ = false;
    ++generation_;
}

ImFont& FontLibrary::nearest(float pixelSize) {
    if (fonts_.empty()) build();
    const int size = rasterSize(pixelSize);
    auto above = fonts_.lower_bound(size);
    if (above == fonts_.end()) return *std::prev(above)->second;
    if (above->first == size || above == fonts_.begin()) return *above->second;
    auto below = std::prev(above);
    return size - below->first <= above->first - size ? *below->second : *above->second;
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
