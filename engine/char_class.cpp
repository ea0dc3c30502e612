/*
 * Classifies code points: three predicates binary-search range tables, while the Chinese and
 * Japanese test compares against fixed bounds.
 */
#include "engine/char_class.hpp"

#include <algorithm>
#include <iterator>

namespace eng {
namespace {

struct CodeRange {
    char32_t first, last;
};

#include "engine/char_tables.inc"

template <size_t N>
bool inRanges(const CodeRange (&ranges)[N], char32_t c) {
    // Finds the first range starting after c, so only the one before it can hold c; the table must
    // be sorted, without overlaps.
    auto it = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                               [](char32_t code, const CodeRange& r) { return code < r.first; });
    return it != std::begin(ranges) && c <= std::prev(it)->last;
}

}  // namespace

bool continuesWord(char32_t c) { return inRanges(kWordRanges, c); }
bool clingsToWordBefore(char32_t c) { return inRanges(kClingingSymbolRanges, c); }
bool isEmojiPicture(char32_t c) { return inRanges(kEmojiPictureRanges, c); }

bool isChineseOrJapanese(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

}  // namespace eng
