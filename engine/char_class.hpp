// The character classes the engine's line breaking and font fallback ask about, from tables made
// out of ICU's data (tools/char_tables), so the engine needs no ICU where it runs.
#pragma once

namespace eng {

bool continuesWord(char32_t c);    // a letter, digit, mark or connector: it goes on a word or a tag
bool clingsToWordBefore(char32_t c);  // a symbol drawn as a letter (☆, ♪, →), not an emoji picture
bool isEmojiPicture(char32_t c);   // drawn as a picture: emoji presentation, skin tones, flag letters
bool isChineseOrJapanese(char32_t c);  // Han, kana, CJK punctuation or a full-width form

}  // namespace eng
