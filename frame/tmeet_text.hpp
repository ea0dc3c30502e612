// How a post's text is drawn: which letters are link blue (mentions, hashtags, picture links)
// and where the talk list cuts the short preview of a Chinese text (one in Latin letters is cut to
// the row's width, after a word: frame/tmeet_cell.cpp).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct TmeetTextMarks {
    std::vector<size_t> blueLetters;  // character indexes, in order
    size_t cut = 0;                   // the preview keeps this many bytes of the text
};

// One walk over the UTF-8 text. A link runs from "@" (or "#" not followed by ")") up to the next
// space or line break; the preview holds at most the first 20 counted characters and stops
// before a line break; past that, a "p" in a text holding "pict." makes the rest of it blue.
TmeetTextMarks walkTmeetText(const std::string& text);

// A Han, kana or full-width letter in the text: it is previewed by counted characters.
bool hasChineseLetters(const std::string& text);

// The talk list's preview: the first `cut` bytes, never ending in half a character, then "...".
std::string talkPreview(const std::string& text, size_t cut);
