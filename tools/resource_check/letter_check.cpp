/*
 * Opens one face for each label font description, then tests texts letter by letter against all of
 * them. open() must come before missing(), which finds nothing lacking while no face is loaded.
 * The faces and their weights sit in two parallel vectors, and the destructor closes the faces.
 */
#include "tools/resource_check/letter_check.hpp"

#include <SDL_ttf.h>

#include <cstdio>
#include <sstream>

#include "engine/file_utils.hpp"
#include "engine/font.hpp"

namespace rescheck {

namespace {

// Covers control characters, the soft hyphen, direction marks, variation selectors and also wide
// blanks such as U+3000, which leave a gap but have no shape to draw. The plain space is not
// listed, as missing() skips it earlier.
bool takesNoRoom(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || (c >= 0x2000 && c <= 0x200F) || c == 0x2028 ||
           c == 0x2029 || (c >= 0x202A && c <= 0x202F) || (c >= 0x2060 && c <= 0x2064) || c == 0x3000 ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF;
}

}  // namespace

LetterCheck::~LetterCheck() {
    // The faces are closed before TTF_Quit, because they depend on the library it shuts down.
    for (TTF_Font* f : mFaces) TTF_CloseFont(f);
    if (TTF_WasInit()) TTF_Quit();
}

// Stops at the first file that fails. Faces opened before it stay in the vectors until the
// destructor closes them, and a second call adds to them.
bool LetterCheck::open(const std::vector<std::string>& descriptionFiles, std::string* error) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        *error = std::string("no fonts: ") + TTF_GetError();
        return false;
    }
    for (const auto& file : descriptionFiles) {
        auto text = eng::FileUtils::get().readText(file);
        auto desc = text ? eng::FontDescription::parse(*text) : std::nullopt;
        if (!desc) {
            *error = file + ": not a font description the game can read";
            return false;
        }
        auto face = eng::findFamily(desc->family, desc->bold);
        // The size of 24 has no bearing on the result, as missing() only asks whether a glyph
        // exists.
        TTF_Font* f = face ? TTF_OpenFontIndex(face->path.c_str(), 24, face->index) : nullptr;
        if (!f) {
            *error = file + ": the font family \"" + desc->family + "\" is not installed";
            return false;
        }
        // Both vectors grow together, so index i means the same font in each.
        mFaces.push_back(f);
        mBold.push_back(desc->bold);
    }
    return true;
}

std::vector<std::string> LetterCheck::missing(const std::string& text) const {
    std::vector<std::string> out;
    for (char32_t c : eng::decodeUtf8(text)) {
        if (c < 0x80 && c >= 0x20 && c != 0x7F) continue;  // every face of ours has ASCII
        if (takesNoRoom(c)) continue;
        // A letter has to be drawable for every label font. The first font that fails reports it
        // and ends the loop, so one occurrence gives one entry, while a repeated letter is listed
        // again.
        for (size_t i = 0; i < mFaces.size(); ++i) {
            // The game draws a letter its font lacks from another face that has it.
            if (TTF_GlyphIsProvided32(mFaces[i], c) || eng::findFaceWith(c, mBold[i])) continue;
            char code[16];
            // Four digits are the minimum, not the limit: 0xE9 gives U+00E9 and 0x10600 gives
            // U+10600.
            std::snprintf(code, sizeof code, "U+%04X ", unsigned(c));
            out.push_back(code + eng::encodeUtf8(std::u32string(1, c)));
            break;
        }
    }
    return out;
}

}  // namespace rescheck
