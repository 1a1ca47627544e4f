// Breaking rich text into lines and placing the runs.
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace velmoro::engine {
namespace {

// Lays text out in two passes. LineBreaker cuts the spans into words and runs of spaces, measures
// them and gathers them into lines; layoutText then aligns each line, joins neighbouring pieces of
// a span into runs and shifts everything vertically once the total height is known. Pieces are
// views into the spans' strings, so the spans must outlive the lines.
struct Item {
    std::string_view text;
    std::size_t span = 0;
    float x = 0.0f;
    float width = 0.0f;
};

// ascent and descent are the largest of any span noted on the line, so mixed sizes can share one
// baseline.
struct Line {
    std::vector<Item> items;
    float width = 0.0f;
    float ascent = 0.0f;
    float descent = 0.0f;
};

// Counts the bytes of the UTF-8 character at this position: the lead byte plus each following byte
// of the form 10xxxxxx. The result is at least 1, so a loop stepping by it moves on even over
// malformed text.
std::size_t charLength(std::string_view s, std::size_t at) {
    std::size_t n = 1;
    while (at + n < s.size() && (static_cast<unsigned char>(s[at + n]) & 0xC0) == 0x80) ++n;
    return n;
}

bool isAllSpaces(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

// A span's size in pixels; a size that is not a positive number draws nothing.
float pixelSizeOf(const TextSpan& span, float pixelsPerUnit) {
    const float size = span.size * pixelsPerUnit;
    return std::isfinite(size) && size > 0.0f ? size : 0.0f;
}

class LineBreaker {
  public:
    LineBreaker(const std::vector<TextSpan>& spans, const TextLayoutOptions& options,
                float wrapWidth, TextMeasurer& measurer)
        : spans_(spans), options_(options), wrap_(wrapWidth), measurer_(measurer), lines_(1) {}

    std::vector<Line> run() {
        for (std::size_t s = 0; s < spans_.size(); ++s) addSpan(s);
        Line& last = lines_.back();
        // Text that ends in a line break leaves a last line without metrics; it takes the last
        // span's, so that it still has a height.
        if (last.items.empty() && last.ascent == 0.0f && !spans_.empty())
            noteMetrics(last, spans_.size() - 1);
        trimTrailingSpaces(last);
        return std::move(lines_);
    }

  private:
    float pixelSize(std::size_t span) const {
        return pixelSizeOf(spans_[span], options_.pixelsPerUnit);
    }
    void noteMetrics(Line& line, std::size_t span) {
        const FontMetrics m = measurer_.fontMetrics(pixelSize(span));
        line.ascent = std::max(line.ascent, m.ascent);
        line.descent = std::max(line.descent, m.descent);
    }
    static void trimTrailingSpaces(Line& line) {
        while (!line.items.empty() && isAllSpaces(line.items.back().text)) {
            // An item's x is the line's width before it was placed, so going back to it takes the
            // spaces out of the width used for alignment.
            line.width = line.items.back().x;
            line.items.pop_back();
        }
    }
    void breakLine() {
        trimTrailingSpaces(lines_.back());
        lines_.emplace_back();
    }
    void place(std::string_view text, std::size_t span, float width) {
        Line& line = lines_.back();
        line.items.push_back(Item{text, span, line.width, width});
        line.width += width;
        noteMetrics(line, span);
    }
    bool overflows(float width) const {
        // A wrap width of 0 means no wrapping.
        return wrap_ > 0.0f && lines_.back().width + width > wrap_;
    }

    void addSpan(std::size_t span) {
        const std::string_view text = spans_[span].text;
        const float size = pixelSize(span);
        std::size_t pos = 0;
        while (pos < text.size()) {
            if (text[pos] == '\n') {
                // Noted before the break, so that a blank line gets the height of the span holding
                // its line break.
                noteMetrics(lines_.back(), span);
                breakLine();
                ++pos;
                continue;
            }
            const bool isSpace = text[pos] == ' ';
            std::size_t end =
                isSpace ? text.find_first_not_of(' ', pos) : text.find_first_of(" \n", pos);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view piece = text.substr(pos, end - pos);
            pos = end;
            const float width = measurer_.textWidth(piece, size);
            if (isSpace) {
                // Spaces where a line wraps are dropped, not carried to the next line.
                if (overflows(width) && lines_.back().width > 0.0f) {
                    breakLine();
                } else {
                    place(piece, span, width);
                }
                continue;
            }
            // The width test avoids leaving an empty line before a word that would not fit on a
            // fresh one either.
            if (overflows(width) && lines_.back().width > 0.0f) breakLine();
            if (wrap_ > 0.0f && width > wrap_) {
                placeBrokenWord(piece, span, size);
            } else {
                place(piece, span, width);
            }
        }
    }

    // A word wider than a whole line, broken between characters (at least one per line).
    void placeBrokenWord(std::string_view word, std::size_t span, float size) {
        std::size_t start = 0;
        float width = 0.0f;
        std::size_t at = 0;
        while (at < word.size()) {
            const std::size_t n = charLength(word, at);
            const float w = measurer_.textWidth(word.substr(at, n), size);
            // With a wrap width of 100 and characters 40 wide, five characters on an empty line
            // split 2, 2 and 1. The at > start test puts at least one character in each piece,
            // even when it is wider than the line.
            if (at > start && lines_.back().width + width + w > wrap_) {
                place(word.substr(start, at - start), span, width);
                breakLine();
                start = at;
                width = 0.0f;
            }
            width += w;
            at += n;
        }
        place(word.substr(start), span, width);
    }

    const std::vector<TextSpan>& spans_;
    const TextLayoutOptions& options_;
    float wrap_;
    TextMeasurer& measurer_;
    std::vector<Line> lines_;
};

}  // namespace

TextLayout layoutText(const std::vector<TextSpan>& spans, Vec2 boxSize,
                      const TextLayoutOptions& options, TextMeasurer& measurer) {
    TextLayout layout;
    if (spans.empty()) return layout;
    const float wrap = options.isWrapping && boxSize.x > 0.0f ? boxSize.x : 0.0f;
    const std::vector<Line> lines = LineBreaker(spans, options, wrap, measurer).run();

    const float h = horizontalFactor(options.alignment);
    const float spacing = std::isfinite(options.lineSpacing) ? options.lineSpacing : 1.0f;
    float y = 0.0f;
    for (const Line& line : lines) {
        // With a box of 200, a line of 120 and a factor of 0.5 the line starts at 40. A line wider
        // than the box gets a negative start.
        const float x0 = (boxSize.x - line.width) * h;
        const float baseline = y + line.ascent;
        const Item* previous = nullptr;
        for (const Item& item : line.items) {
            // Pieces of one span that follow each other on a line draw as one run.
            if (previous != nullptr && previous->span == item.span) {
                layout.runs.back().text += item.text;
                previous = &item;
                continue;
            }
            const TextSpan& span = spans[item.span];
            const float size = pixelSizeOf(span, options.pixelsPerUnit);
            // The baseline is shared, so smaller text starts lower: in a line of ascent 24, a run
            // of ascent 12 has its top 12 below the line's.
            layout.runs.push_back(
                PlacedRun{std::string(item.text),
                          {x0 + item.x, baseline - measurer.fontMetrics(size).ascent},
                          size,
                          span.color});
            previous = &item;
        }
        layout.size.x = std::max(layout.size.x, line.width);
        // Ascent 16, descent 4 and spacing 1.5 advance by 30. The last line's spacing counts
        // towards the total height too.
        y += (line.ascent + line.descent) * spacing;
    }
    layout.lineCount = static_cast<int>(lines.size());
    layout.size.y = y;
    const float dy = (boxSize.y - y) * verticalFactor(options.alignment);
    // Has to wait until y holds the height of all lines.
    for (PlacedRun& run : layout.runs) run.offset.y += dy;
    return layout;
}

}  // namespace velmoro::engine
