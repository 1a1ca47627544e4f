// Text: the rich-text markup, line breaking and alignment, and measuring with the real font.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <imgui.h>

#include "../prefs/temp_dir.h"
#include "engine/ui/font_library.h"
#include "engine/ui/imgui_painter.h"
#include "engine/ui/null_painter.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text_layout.h"

namespace velmoro::engine {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// The default colour handed to the parser. It differs from kRed and kOrange, so a span expected in
// it shows that no colour tag took effect there.
const Color kBase{0.2f, 0.2f, 0.2f, 1.0f};
const Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
// Built from bytes because 165/255 has no short decimal form, and the spans are compared with
// EXPECT_EQ rather than within a tolerance.
const Color kOrange = Color::fromBytes({255, 165, 0, 255});

// A span is text, size and colour. Neighbouring text with the same size and colour is expected as
// one span, so rejected markup stays joined to the text around it.
struct SpanCase {
    const char* text;
    std::vector<TextSpan> expected;
};

TEST(RichTextTest, ReadsSizeAndColourTagsAndShowsAnythingElseAsTyped) {
    // Each case is parsed with size 14 and kBase, so those two values in an expected span mean
    // text that no valid tag covers. Sizes 0 and 1000 are refused while 2 and 30 are taken, and a
    // refused opening tag leaves its closing tag visible too.
    const SpanCase cases[] = {
        {"plain", {{"plain", 14, kBase}}},
        // The completion text of the level list, with a space inside the tag.
        {"<size=20 >%</size> \nCOMPLETED", {{"%", 20, kBase}, {" \nCOMPLETED", 14, kBase}}},
        {"<color=red>R</color>G", {{"R", 14, kRed}, {"G", 14, kBase}}},
        {"<color=RED>R</color>", {{"R", 14, kRed}}},  // names in any case
        {"<color=#00FF0080>g</color>", {{"g", 14, {0, 1, 0, 128 / 255.0f}}}},
        // Nested: the inner tag changes one property, the outer one keeps the other.
        {"<size=30>big <color=orange>hot</color> end</size>",
         {{"big ", 30, kBase}, {"hot", 30, kOrange}, {" end", 30, kBase}}},
        {"<b>bold</b>", {{"<b>bold</b>", 14, kBase}}},                // unknown tag
        {"<size=abc>x</size>", {{"<size=abc>x</size>", 14, kBase}}},  // malformed size
        {"<size=0>x</size><size=1000>y</size>",
         {{"<size=0>x</size><size=1000>y</size>", 14, kBase}}},
        {"<color=chartreuse>x</color>",
         {{"<color=chartreuse>x</color>", 14, kBase}}},                         // unknown name
        {"<color=#12345>x</color>", {{"<color=#12345>x</color>", 14, kBase}}},  // five hex digits
        {"<size=20>never closed", {{"<size=20>never closed", 14, kBase}}},
        {"a</color>b", {{"a</color>b", 14, kBase}}},  // closing what never opened
        // Crossed tags: the colour pairs up, the size around it does not.
        {"<size=20><color=red>x</size></color>",
         {{"<size=20>", 14, kBase}, {"x</size>", 14, kRed}}},
        {"a < b <<size=2>c</size>", {{"a < b <", 14, kBase}, {"c", 2, kBase}}},
        {"", {}},
    };
    for (const SpanCase& c : cases) {
        EXPECT_EQ(parseRichText(c.text, 14, kBase), c.expected) << c.text;
    }
    // The visible text is the spans' text joined in order: the tags are gone, but the space and
    // line break after the closing tag remain.
    EXPECT_EQ(visibleText(parseRichText("<size=20 >%</size> \nCOMPLETED", 14, kBase)),
              "% \nCOMPLETED");
}

// Every byte is half the size wide; a line is the size tall, 80 % of it above the baseline.
class FixedMeasurer : public TextMeasurer {
  public:
    // Ascent and descent add up to the size, so each line starts exactly one size below the last:
    // after "a" and an empty line at size 20, "b" starts at y 40.
    FontMetrics fontMetrics(float size) override { return {0.8f * size, 0.2f * size}; }
    // At size 20 a byte is 10 wide, which lets the expected positions be worked out by hand. Bytes
    // equal letters here because the layout cases use ASCII only.
    float textWidth(std::string_view text, float size) override {
        return 0.5f * size * static_cast<float>(text.size());
    }
};

// Writes each run as its quoted text, offset and pixel size, with a space after it, which is why
// every expected string ends in a space. An empty line has no run and shows only as a larger step
// in y.
std::string describe(const TextLayout& layout) {
    std::ostringstream out;
    for (const PlacedRun& r : layout.runs) {
        out << '"' << r.text << "\"@" << r.offset.x << ',' << r.offset.y << '/' << r.pixelSize
            << ' ';
    }
    return out.str();
}

// Offsets count from the box's top-left corner with y growing downwards. "hi" at size 20 is 20 by
// 20, so in a 200 by 100 box centring puts it at (200 - 20) / 2 = 90 and (100 - 20) / 2 = 40, and
// the lower right corner at 180, 80.
TEST(TextLayoutTest, BreaksLinesAndAlignsThemInTheBox) {
    struct Case {
        const char* what;
        std::vector<TextSpan> spans;
        Vec2 box;
        Alignment alignment;
        bool isWrapping;
        // Multiplies the span sizes: a size 10 span at 2 pixels per unit must come out as a run of
        // 20 pixels.
        float pixelsPerUnit;
        const char* expected;
    };
    // 11 bytes at size 20 are 110 wide: within a box of 1000, too wide for one of 80. "hello"
    // alone is 50, so the break falls at the space.
    const std::vector<TextSpan> helloWorld{{"hello world", 20, kBase}};
    // In the box 45 wide four letters take 40 and a fifth would need 50, hence groups of four.
    // With its three spaces counted, "hi" would be 50 wide and start at 50 instead of 80. For the
    // shared baseline, ascents of 16 and 32 put the smaller letter 32 - 16 = 16 lower.
    const Case cases[] = {
        {"one line fits",
         helloWorld,
         {1000, 100},
         Alignment::UpperLeft,
         true,
         1,
         "\"hello world\"@0,0/20 "},
        {"wraps at the space, which is dropped",
         helloWorld,
         {80, 100},
         Alignment::UpperLeft,
         true,
         1,
         "\"hello\"@0,0/20 \"world\"@0,20/20 "},
        {"no wrapping overflows",
         helloWorld,
         {80, 100},
         Alignment::UpperLeft,
         false,
         1,
         "\"hello world\"@0,0/20 "},
        {"line breaks",
         {{"a\n\nb", 20, kBase}},
         {100, 100},
         Alignment::UpperLeft,
         true,
         1,
         "\"a\"@0,0/20 \"b\"@0,40/20 "},
        {"centred both ways",
         {{"hi", 20, kBase}},
         {200, 100},
         Alignment::MiddleCenter,
         true,
         1,
         "\"hi\"@90,40/20 "},
        {"bottom right",
         {{"hi", 20, kBase}},
         {200, 100},
         Alignment::LowerRight,
         true,
         1,
         "\"hi\"@180,80/20 "},
        {"trailing spaces do not push right-aligned text",
         {{"hi   ", 20, kBase}},
         {100, 20},
         Alignment::UpperRight,
         true,
         1,
         "\"hi\"@80,0/20 "},
        {"a word wider than the box breaks between letters",
         {{"abcdefghij", 20, kBase}},
         {45, 100},
         Alignment::UpperLeft,
         true,
         1,
         "\"abcd\"@0,0/20 \"efgh\"@0,20/20 \"ij\"@0,40/20 "},
        {"sizes share a baseline",
         {{"a", 20, kBase}, {"B", 40, kBase}},
         {100, 100},
         Alignment::UpperLeft,
         true,
         1,
         "\"a\"@0,16/20 \"B\"@10,0/40 "},
        {"canvas units scale to pixels",
         {{"hi", 10, kBase}},
         {100, 100},
         Alignment::UpperLeft,
         true,
         2,
         "\"hi\"@0,0/20 "},
    };
    // One measurer serves all cases, since it holds no state and answers from its arguments alone.
    FixedMeasurer measurer;
    for (const Case& c : cases) {
        TextLayoutOptions options;
        options.alignment = c.alignment;
        options.isWrapping = c.isWrapping;
        options.pixelsPerUnit = c.pixelsPerUnit;
        EXPECT_EQ(describe(layoutText(c.spans, c.box, options, measurer)), c.expected) << c.what;
    }
}

TEST(FontTest, MeasuresWithDejaVuSansHeadless) {
    NullPainter painter;
    EXPECT_GT(painter.textWidth("WWW", 20), painter.textWidth("iii", 20));
    // The tolerance is 5 % of the larger width, so it grows with the text instead of being a fixed
    // number of pixels.
    EXPECT_NEAR(painter.textWidth("Level 12", 40), 2.0f * painter.textWidth("Level 12", 20),
                0.05f * painter.textWidth("Level 12", 40))
        << "text at twice the size is twice as wide";
    const FontMetrics m = painter.fontMetrics(32);
    EXPECT_NEAR(m.lineHeight(), 32.0f, 1.5f) << "ImGui rounds the ascent and descent to pixels";
    EXPECT_GT(m.ascent, m.descent);
    // Works by width alone: were the star replaced by a question mark, the two widths would be
    // equal.
    EXPECT_NE(painter.textWidth("★", 30), painter.textWidth("?", 30))
        << "a symbol beyond Latin-1 is rasterised, not drawn as the fallback";

    // EXPECT_FLOAT_EQ still accepts a difference of a few units in the last place; the next test
    // demands exact equality over many sizes and texts.
    ImGuiPainter drawing;
    EXPECT_FLOAT_EQ(drawing.textWidth("Level 12", 27), painter.textWidth("Level 12", 27))
        << "headless measures as the drawing painter does";
}

// Headless the atlas holds the glyphs' measures only; every measure must be the rasterised
// atlas's, to the last bit, or a label would wrap differently in a headless run than on screen.
TEST(FontTest, HeadlessMeasuresExactlyAsTheRasterisedAtlas) {
    NullPainter headless;
    ImGuiPainter drawing;
    std::string everyLatinOne;
    // The counter is unsigned because an 8-bit one could never exceed 0xFF and the loop would not
    // end. The range takes in the control codes from 0x7F to 0x9F as well as the printable
    // characters.
    for (unsigned c = 0x20; c <= 0xFF; ++c) {
        if (c < 0x80) {
            everyLatinOne += static_cast<char>(c);
        } else {
            // From 0x80 on, a code point needs two UTF-8 bytes: the top bits go into the lead
            // byte, the low six into the second. For 0xE9 that gives 0xC0 | 3 = 0xC3 and 0x80 |
            // 0x29 = 0xA9.
            everyLatinOne += static_cast<char>(0xC0 | (c >> 6));
            everyLatinOne += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // Beyond Latin-1: glyphs the font has, one it lacks (drawn as the fallback), a tab.
    const std::string texts[] = {everyLatinOne, "\u2605 \u2713 \u20AC \u2014", "\u4E2D", "a\tb"};
    // Sizes between and beyond the rasterised ones, scaled from the nearest.
    const float sizes[] = {3.0f, 9.5f, 14.0f, 16.0f, 27.0f, 33.3f, 64.0f, 160.0f, 400.0f};
    for (const float size : sizes) {
        // Metrics and widths are the two things a TextMeasurer supplies to the layout, so both are
        // compared at each size: the metrics place lines vertically, the widths decide where they
        // break.
        const FontMetrics a = headless.fontMetrics(size);
        const FontMetrics b = drawing.fontMetrics(size);
        EXPECT_EQ(a.ascent, b.ascent) << size;
        EXPECT_EQ(a.descent, b.descent) << size;
        for (const std::string& text : texts) {
            EXPECT_EQ(headless.textWidth(text, size), drawing.textWidth(text, size))
                << text << " at " << size;
        }
    }

    // Whole layouts, to show that equal measures lead to equal line breaks: tags with a line
    // break, wrapping at spaces, a word wider than its box, a line break with wrapping off, and
    // runs of spaces.
    const struct {
        const char* markup;
        Vec2 box;
        bool isWrapping;
    } layouts[] = {
        {"<size=20 >%</size> \nCOMPLETED", {120, 80}, true},
        {"Collect the daily gift every day to win a car on the seventh", {180, 200}, true},
        {"Unbreakablewordthatiswiderthanthebox and more", {60, 300}, true},
        {"<size=40>LEVEL</size> <color=red>12</color>\nlocked", {500, 100}, false},
        {"   spaces   at   the   ends   ", {70, 100}, true},
    };
    for (const auto& l : layouts) {
        const std::string markup = l.markup;
        // Parsed once and given to both painters, so a difference between the layouts can come
        // only from the measuring.
        const std::vector<TextSpan> spans = parseRichText(markup, 18, kBase);
        // The scale takes text off the whole sizes: 18 units become 9, 18 and 24.66 pixels.
        for (const float pixelsPerUnit : {0.5f, 1.0f, 1.37f}) {
            TextLayoutOptions options;
            options.pixelsPerUnit = pixelsPerUnit;
            options.isWrapping = l.isWrapping;
            // Centring makes the offsets depend on line widths and heights, so a small difference
            // in measure shows in the runs even when the lines break at the same places.
            options.alignment = Alignment::MiddleCenter;
            const TextLayout a = layoutText(spans, l.box, options, headless);
            const TextLayout b = layoutText(spans, l.box, options, drawing);
            EXPECT_EQ(a.runs, b.runs) << markup << " at " << pixelsPerUnit;
            EXPECT_EQ(a.lineCount, b.lineCount) << markup;
            EXPECT_EQ(a.size, b.size) << markup;
        }
    }
}

// A size rasterises printable ASCII and what was asked for at it; any other glyph is measured
// right before its first rebuild, and drawn after it.
TEST(FontTest, GlyphsAreRasterisedWhereAskedForAndMeasuredEverywhere) {
    FontLibrary drawing;
    FontLibrary headless(FontLibrary::kDefaultFontFile, FontLibrary::Glyphs::Measured);
    const std::string accented = "Cr\u00E8me br\u00FBl\u00E9e \u2605";
    // The two requests keep sizes apart: at 30 only the letters of "Level" are asked for, and the
    // star only at 12. The accented letters are not requested from this library until later, which
    // the checks below rely on.
    drawing.request("Level", 30);
    drawing.request("\u2605", 12);
    drawing.rebuildIfNeeded();
    headless.request(accented, 30);
    headless.rebuildIfNeeded();
    EXPECT_EQ(drawing.width(accented, 30), headless.width(accented, 30))
        << "glyphs not rasterised at the size measure as they will once they are";
    // The lookup without fallback matters: the ordinary one would return the substitute glyph and
    // hide that this one is absent. A glyph can also be present without visible pixels, hence the
    // second condition.
    const auto isDrawn = [&](ImWchar c, float size) {
        const ImFontGlyph* glyph = drawing.nearest(size).FindGlyphNoFallback(c);
        return glyph != nullptr && glyph->Visible != 0;
    };
    EXPECT_TRUE(isDrawn('7', 30)) << "digits show though no text asked for them";
    EXPECT_FALSE(isDrawn(0xE8, 30));
    EXPECT_FALSE(isDrawn(0x2605, 30)) << "asked for at another size only";
    drawing.request(accented, 30);
    // The check itself performs the rebuild, and the lines after it depend on that. It returns
    // true because the accented text is new at size 30; the last call, with no request in between,
    // returns false.
    EXPECT_TRUE(drawing.rebuildIfNeeded());
    EXPECT_TRUE(isDrawn(0xE8, 30));
    EXPECT_TRUE(isDrawn(0x2605, 30));
    // The same comparison as before the rebuild: rasterising the glyphs must not change the width,
    // or text laid out earlier would no longer fit its place.
    EXPECT_EQ(drawing.width(accented, 30), headless.width(accented, 30));
    EXPECT_FALSE(drawing.rebuildIfNeeded()) << "nothing new asked for";
}

TEST(FontTest, AMissingOrBrokenFontIsAClearError) {
    const TempDir dir;
    const auto notAFont = dir / "not-a-font.ttf";
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before FontLibrary opens it.
    std::ofstream(notAFont) << "not a font";
    const struct {
        std::filesystem::path file;
        const char* says;
    } cases[] = {
        {"/nonexistent/DejaVuSans.ttf", "install the Debian package fonts-dejavu-core"},
        {notAFont, "is not a TrueType font"},
    };
    // The exception is caught by hand because its message is checked too. ADD_FAILURE is reached
    // only if the constructor returns, and it lets the remaining case run; an exception of another
    // type is not caught here and fails the test.
    for (const auto& c : cases) {
        try {
            FontLibrary fonts(c.file);
            ADD_FAILURE() << c.file << " loaded";
        } catch (const FontError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.says));
        }
    }
}

}  // namespace
}  // namespace velmoro::engine
