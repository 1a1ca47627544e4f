// Parsing the rich-text markup: tokens first, then pairing of opening and closing tags.
#include "engine/ui/rich_text.h"

#include <array>
#include <charconv>

namespace velmoro::engine {
namespace {

// Turns marked-up text into styled runs in three passes. The text is cut into literal, opening and
// closing tokens, then a stack marks the tags that pair up, and last the tokens are walked with a
// stack of styles, each piece of text taking the style on top. Tokens are views into the caller's
// text and live only during the parse, while the runs hold copies. A tag left unpaired is output
// as its raw characters, which is how faulty markup ends up as literal text.
enum class TagKind { Size, Color };

struct Token {
    enum class Type { Literal, Open, Close };
    Type type = Type::Literal;
    // Has meaning for tags only; size and color below are filled in only for an opening tag of the
    // matching kind.
    TagKind kind = TagKind::Size;
    std::string_view raw;
    float size = 0.0f;
    Color color;
    bool isPaired = false;
};

struct NamedColor {
    std::string_view name;
    std::uint8_t r, g, b;
};

// Names must be lower case here, because the comparison lowers only the text it is given.
constexpr std::array<NamedColor, 23> kNamedColors{{
    {"aqua", 0, 255, 255},    {"black", 0, 0, 0},           {"blue", 0, 0, 255},
    {"brown", 165, 42, 42},   {"cyan", 0, 255, 255},        {"darkblue", 0, 0, 160},
    {"fuchsia", 255, 0, 255}, {"green", 0, 128, 0},         {"grey", 128, 128, 128},
    {"gray", 128, 128, 128},  {"lightblue", 173, 216, 230}, {"lime", 0, 255, 0},
    {"magenta", 255, 0, 255}, {"maroon", 128, 0, 0},        {"navy", 0, 0, 128},
    {"olive", 128, 128, 0},   {"orange", 255, 165, 0},      {"purple", 128, 0, 128},
    {"red", 255, 0, 0},       {"silver", 192, 192, 192},    {"teal", 0, 128, 128},
    {"white", 255, 255, 255}, {"yellow", 255, 255, 0},
}};

constexpr int kMaxTagSize = 999;

// Lowers ASCII letters of a only, so b must already be lower case.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

// The value of "<name=value>" with trailing spaces allowed before '>', or nothing.
std::optional<std::string_view> tagValue(std::string_view tag, std::string_view name) {
    // The name comes with its bracket, as in "<size". The length test refuses an empty "<size=>"
    // (7 characters, 5 + 2) and keeps the index of '=' within the tag.
    if (!tag.starts_with(name) || tag.size() <= name.size() + 2 || tag[name.size()] != '=') {
        return std::nullopt;
    }
    // For "<size=20>", 9 characters long, this takes 2 characters from index 6: "20".
    std::string_view value = tag.substr(name.size() + 1, tag.size() - name.size() - 2);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    // A value of spaces alone ends here, so callers may read its first character.
    if (value.empty()) return std::nullopt;
    return value;
}

// A tag starting at text[0] == '<', or nothing when the text there is not one.
std::optional<Token> readTag(std::string_view text) {
    const std::size_t close = text.find('>');
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view tag = text.substr(0, close + 1);
    // A second '<' before the '>' means this one opens no tag: in "a < b <size=20>" the first '<'
    // is refused, and the scan goes on to find the real tag.
    if (tag.find('<', 1) != std::string_view::npos) return std::nullopt;
    Token token;
    token.raw = tag;
    if (tag == "</size>" || tag == "</color>") {
        token.type = Token::Type::Close;
        token.kind = tag == "</size>" ? TagKind::Size : TagKind::Color;
        return token;
    }
    token.type = Token::Type::Open;
    if (const auto value = tagValue(tag, "<size")) {
        int size = 0;
        const char* end = value->data() + value->size();
        const auto parsed = std::from_chars(value->data(), end, size);
        // The whole value must be the number: "20px" and "12.5" stop before the end, and a number
        // too large for an int sets the error code.
        if (parsed.ec != std::errc() || parsed.ptr != end || size < 1 || size > kMaxTagSize) {
            return std::nullopt;
        }
        token.kind = TagKind::Size;
        token.size = static_cast<float>(size);
        return token;
    }
    if (const auto value = tagValue(tag, "<color")) {
        const std::optional<Color> color =
            value->front() == '#' ? Color::fromHex(*value) : namedColor(*value);
        if (!color) return std::nullopt;
        token.kind = TagKind::Color;
        token.color = *color;
        return token;
    }
    return std::nullopt;
}

std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t literalStart = 0;
    std::size_t i = 0;
    const auto flushLiteral = [&](std::size_t end) {
        // Two tags side by side have no text between them, so no empty literal is made.
        if (end <= literalStart) return;
        Token literal;
        literal.raw = text.substr(literalStart, end - literalStart);
        tokens.push_back(literal);
    };
    while (i < text.size()) {
        if (text[i] == '<') {
            if (std::optional<Token> tag = readTag(text.substr(i))) {
                flushLiteral(i);
                i += tag->raw.size();
                literalStart = i;
                tokens.push_back(*tag);
                continue;
            }
        }
        // A '<' that starts no tag is passed like any other character and stays in the current
        // literal.
        ++i;
    }
    flushLiteral(text.size());
    return tokens;
}

// Marks the tags that open and close in proper nesting; the rest stay literal.
void pairTags(std::vector<Token>& tokens) {
    // Indexes of opening tags still waiting for their partner. A closing tag is compared with the
    // innermost one only: in "<size=20><color=red>x</size></color>" the "</size>" meets color and
    // stays unpaired, then "</color>" pairs, so both size tags are shown as text and "x</size>" is
    // red.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (t.type == Token::Type::Open) {
            open.push_back(i);
        } else if (t.type == Token::Type::Close && !open.empty() &&
                   tokens[open.back()].kind == t.kind) {
            tokens[open.back()].isPaired = true;
            t.isPaired = true;
            open.pop_back();
        }
    }
}

}  // namespace

std::optional<Color> namedColor(std::string_view name) {
    for (const NamedColor& c : kNamedColors) {
        if (equalsIgnoringCase(name, c.name)) return Color::fromBytes({c.r, c.g, c.b, 255});
    }
    return std::nullopt;
}

std::vector<TextSpan> parseRichText(std::string_view text, float baseSize, Color baseColor) {
    std::vector<Token> tokens = tokenize(text);
    pairTags(tokens);
    std::vector<TextSpan> spans;
    // The bottom entry is the base style. Paired tags are properly nested, so each pop removes a
    // style pushed by its own opening tag and the base is never popped.
    std::vector<TextSpan> styles{TextSpan{{}, baseSize, baseColor}};
    const auto append = [&](std::string_view piece) {
        const TextSpan& style = styles.back();
        // Joins pieces split by an unpaired tag: "a</size>b" arrives as three tokens and leaves as
        // one run.
        if (!spans.empty() && spans.back().size == style.size &&
            spans.back().color == style.color) {
            spans.back().text += piece;
        } else {
            spans.push_back(TextSpan{std::string(piece), style.size, style.color});
        }
    };
    for (const Token& t : tokens) {
        if (!t.isPaired) {
            append(t.raw);
        } else if (t.type == Token::Type::Open) {
            // Starts from the enclosing style, so a color tag inside a size tag keeps that size.
            TextSpan style = styles.back();
            if (t.kind == TagKind::Size) {
                style.size = t.size;
            } else {
                style.color = t.color;
            }
            styles.push_back(style);
        } else {
            styles.pop_back();
        }
    }
    return spans;
}

std::string visibleText(const std::vector<TextSpan>& spans) {
    std::string out;
    for (const TextSpan& s : spans) out += s.text;
    return out;
}

}  // namespace velmoro::engine
