// Text that reaches a one-line box from the keyboard, an input method, a paste or a script, made
// safe to keep, show and log, and counted the way the player sees it.
//
// Clean: bytes that are not UTF-8 become U+FFFD (a run of them one U+FFFD); control characters
// (C0, DEL, C1), line and paragraph separators, tabs and newlines are dropped, as are the bidi
// embeddings, overrides, isolates and marks (U+202A–U+202E, U+2066–U+2069, U+200E, U+200F,
// U+061C), so that a name cannot reorder the line it is shown in, and the zero-width characters
// (U+200B, U+2060, U+FEFF, the soft hyphen and their kin), so that nothing kept is unseen. The
// joiners U+200C and U+200D stay: emoji sequences and some scripts are made with them.
//
// Characters are what the player sees as one: a letter with its combining marks, a kana with its
// voicing mark, an emoji with its skin tone, variation selector or tags, a joined emoji sequence,
// a flag of two regional indicators. (The marks of other scripts each count alone.)
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

std::string cleanTypedLine(std::string_view utf8);

// These take text as cleanTypedLine leaves it (valid UTF-8).
// False for a text of nothing but spaces, fillers and joining marks: it shows as an empty one.
bool hasVisibleCharacter(std::string_view utf8);
size_t countCharacters(std::string_view utf8);
std::string firstCharacters(std::string_view utf8, size_t count);
std::string withoutLastCharacter(std::string_view utf8);

}  // namespace eng
