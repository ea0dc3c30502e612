// Sets words in the game's own font (the family that res/font.fnt and res/font_bold.fnt name,
// found through fontconfig) onto a picture. A letter the font lacks is an error, so no picture
// ships with an empty box where a letter should be.
#pragma once
#include <map>
#include <string>
#include <tuple>

#include "tools/asset_gen/overlay_sheet.hpp"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace assetgen {

class TextPainter {
public:
    TextPainter();
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // The families of the regular and the bold type; both start as "Noto Sans CJK TC".
    void setFamily(bool bold, const std::string& family) { mFamily[bold] = family; }
    // Reads "family=" from a font description file of ours; false when it has none.
    static bool familyOf(const std::string& descriptionText, std::string* family);

    // Draws the words of the item onto the canvas (RGBA32); false with the reason in error.
    bool paint(SDL_Surface* canvas, const OverlayItem& item, const std::string& words, std::string* error);

private:
    TTF_Font* font(bool bold, int size, int outline, std::string* error);
    bool fitSize(const OverlayItem& item, const std::string& words, int* size, std::string* error);
    int widest(TTF_Font* f, const std::string& words);

    std::string mFamily[2] = {"Noto Sans CJK TC", "Noto Sans CJK TC"};
    std::map<std::tuple<bool, int, int>, TTF_Font*> mFonts;
    std::string mFaceFile[2];
    int mFaceIndex[2] = {0, 0};
};

}  // namespace assetgen
