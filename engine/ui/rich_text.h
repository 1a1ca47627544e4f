// Rich text: the markup a Text widget understands, parsed into runs of one style.
//
//   <size=N>...</size>          N canvas units (a whole number 1..999); "<size=N >" too
//   <color=NAME>...</color>     a colour name such as red, orange or lightblue
//   <color=#RRGGBB>, <color=#RRGGBBAA>
//
// Tags nest. A tag that is malformed, unknown, not closed, or closed out of order is kept as
// literal text; nothing in the text can make parsing fail.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"

namespace velmoro::engine {

struct TextSpan {
    std::string text;   // may hold line breaks
    float size = 0.0f;  // canvas units
    Color color;

    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// The runs of text, with the base style outside any tag; adjacent runs of one style merge.
std::vector<TextSpan> parseRichText(std::string_view text, float baseSize, Color baseColor);
// The text as shown: the runs' text with the markup gone.
std::string visibleText(const std::vector<TextSpan>& spans);
// A colour name of the markup (case-insensitive), or nothing.
std::optional<Color> namedColor(std::string_view name);

}  // namespace velmoro::engine
