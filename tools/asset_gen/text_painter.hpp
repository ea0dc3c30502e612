// Sets words in the game's own font (the family that res/font.fnt and res/font_bold.fnt name,
// found through fontconfig) onto a picture. A letter the font lacks is an error, so no picture
// ships with an empty box where a letter should be.
#pragma once
#include <map>
#include <string>
#include <tuple>
#include <vector>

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
    struct Faces {
        TTF_Font* fill = nullptr;
        TTF_Font* stroke = nullptr;  // the same face with an outline, or none
        int outline = 0;
    };
    bool hasEveryLetter(TTF_Font* f, const std::string& words, std::string* error);
    bool drawLine(SDL_Surface* canvas, const OverlayItem& item, const Faces& faces, const std::string& line, int x, int y,
                  std::string* error);
    void drawMark(SDL_Surface* canvas, const OverlayItem& item, float centre, float top, int size);
    TTF_Font* font(bool bold, int size, int outline, std::string* error);
    bool fitSize(const OverlayItem& item, const std::string& words, int* size, std::string* error);
    // The words broken into the lines drawn: at "\n", and where they pass the item's wrap width.
    std::vector<std::string> lines(TTF_Font* f, const OverlayItem& item, const std::string& words);
    int widest(TTF_Font* f, const std::vector<std::string>& lines);

    std::string mFamily[2] = {"Noto Sans CJK TC", "Noto Sans CJK TC"};
    std::map<std::tuple<bool, int, int>, TTF_Font*> mFonts;
    std::string mFaceFile[2];
    int mFaceIndex[2] = {0, 0};
};

}  // namespace assetgen
