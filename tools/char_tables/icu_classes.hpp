// The character classes of the engine's tables, as ICU answers them: what tools/char_tables
// writes into engine/char_tables.inc and what the tables' test compares them with.
#pragma once
#include <unicode/uchar.h>

namespace icu_classes {

inline bool continuesWord(UChar32 c) { return u_isalnum(c) || (U_GET_GC_MASK(c) & (U_GC_M_MASK | U_GC_PC_MASK)); }

inline bool clingsToWordBefore(UChar32 c) {
    return (U_GET_GC_MASK(c) & U_GC_S_MASK) && !u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION) &&
           !u_hasBinaryProperty(c, UCHAR_REGIONAL_INDICATOR);
}

inline bool isEmojiPicture(UChar32 c) {
    return u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION) || u_hasBinaryProperty(c, UCHAR_EMOJI_MODIFIER) ||
           u_hasBinaryProperty(c, UCHAR_REGIONAL_INDICATOR);
}

}  // namespace icu_classes
