#include "engine/typed_text.hpp"

#include <vector>

#include "engine/font.hpp"

namespace eng {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kJoiner = 0x200D;

bool isDropped(char32_t c) {
    bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    bool separator = c == 0x2028 || c == 0x2029;
    bool bidiControl = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    bool bidiMark = c == 0x200E || c == 0x200F || c == 0x061C;
    // Zero-width spaces, word joiners, invisible operators, the byte order mark, soft hyphens and
    // the other format characters that only steer layout. The joiners (U+200C, U+200D) stay:
    // emoji sequences and some scripts need them.
    bool zeroWidth = c == 0x00AD || c == 0x180E || c == 0x200B || (c >= 0x2060 && c <= 0x2065) ||
                     (c >= 0x206A && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
    return control || separator || bidiControl || bidiMark || zeroWidth;
}

// Takes room or none but shows nothing: spaces, fillers, blank patterns and the marks that only
// join or vary their neighbours.
bool isBlank(char32_t c) {
    bool space = c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
                 c == 0x205F || c == 0x3000;
    bool filler = c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0 || c == 0x2800 || c == 0x034F ||
                  c == 0x17B4 || c == 0x17B5;
    bool modifier = c == 0x200C || c == kJoiner || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0000 && c <= 0xE0FFF);
    return space || filler || modifier;
}

// Joins the character before it.
bool isExtending(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || c == 0x3099 || c == 0x309A ||
           c == 0x200C || c == kJoiner || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// Where each character starts, in code points.
std::vector<size_t> characterStarts(const std::u32string& codes) {
    std::vector<size_t> starts;
    size_t regionalRun = 0;  // regional indicators just before this code point
    for (size_t i = 0; i < codes.size(); ++i) {
        char32_t c = codes[i];
        bool pairsUp = isRegionalIndicator(c) && regionalRun % 2 == 1;
        bool joins = i > 0 && (isExtending(c) || codes[i - 1] == kJoiner || pairsUp);
        regionalRun = isRegionalIndicator(c) ? regionalRun + 1 : 0;
        if (!joins) starts.push_back(i);
    }
    return starts;
}

}  // namespace

std::string cleanTypedLine(std::string_view utf8) {
    std::u32string kept;
    for (char32_t c : decodeUtf8(utf8)) {
        if (isDropped(c)) continue;
        if (c == kReplacement && !kept.empty() && kept.back() == kReplacement) continue;
        kept.push_back(c);
    }
    return encodeUtf8(kept);
}

bool hasVisibleCharacter(std::string_view utf8) {
    for (char32_t c : decodeUtf8(utf8))
        if (!isBlank(c) && !isDropped(c)) return true;
    return false;
}

size_t countCharacters(std::string_view utf8) { return characterStarts(decodeUtf8(utf8)).size(); }

std::string firstCharacters(std::string_view utf8, size_t count) {
    std::u32string codes = decodeUtf8(utf8);
    std::vector<size_t> starts = characterStarts(codes);
    if (starts.size() <= count) return std::string(utf8);
    return encodeUtf8(std::u32string_view(codes).substr(0, starts[count]));
}

std::string withoutLastCharacter(std::string_view utf8) {
    std::u32string codes = decodeUtf8(utf8);
    std::vector<size_t> starts = characterStarts(codes);
    if (starts.empty()) return "";
    return encodeUtf8(std::u32string_view(codes).substr(0, starts.back()));
}

}  // namespace eng
