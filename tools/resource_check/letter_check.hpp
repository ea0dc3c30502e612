// Whether the labels can draw a letter: the families that res/font.fnt and res/font_bold.fnt name,
// found through fontconfig as the game finds them, or the installed face the game takes a letter
// they lack from (engine/font.hpp). A letter that none has shows as an empty box.
#pragma once
#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace rescheck {

class LetterCheck {
public:
    LetterCheck() = default;
    ~LetterCheck();
    LetterCheck(const LetterCheck&) = delete;
    LetterCheck& operator=(const LetterCheck&) = delete;

    // Opens the faces of the font description files (read through the search path); false with
    // the reason when one cannot be found.
    bool open(const std::vector<std::string>& descriptionFiles, std::string* error);
    // The letters of a UTF-8 text that no face can draw for some label font, as "U+10600 𐘀"; spaces, line breaks and
    // marks that take no room are never missing (the game draws nothing for them).
    std::vector<std::string> missing(const std::string& text) const;

private:
    std::vector<TTF_Font*> mFaces;
    std::vector<bool> mBold;  // each face's weight
};

}  // namespace rescheck
