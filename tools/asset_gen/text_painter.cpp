// Sections: fitting · drawing. Faces are found as the game finds them (eng::findFamily).
#include "tools/asset_gen/text_painter.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cctype>
#include <cmath>
#include <string_view>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "engine/font.hpp"
#include "tools/asset_gen/composite.hpp"

namespace assetgen {

namespace {

// Ideographs stand from 0.88 em above the baseline to 0.12 em below it; a line is centred on that.
constexpr float kIdeographTop = 0.88f, kIdeographBottom = 0.12f;

// Splits at "\n" with getline, so "a\n\nb" gives three lines and a closing "\n" adds none. Empty
// words still give one empty line: paint() counts the gaps as rows.size() - 1, and that unsigned
// count would wrap round at zero rows.
std::vector<std::string> linesOf(const std::string& words) {
    std::vector<std::string> lines;
    std::stringstream in(words);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    if (lines.empty()) lines.emplace_back();
    return lines;
}

// The leading byte tells the length and gives the top bits; each following byte adds six more.
// U+3000 is E3 80 80: 0xE3 & 0x0F = 3, then 3 << 12 = 0x3000. The test on i + k stops a sequence
// cut short from reading past the end.
std::u32string codePoints(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        auto b = (unsigned char)s[i];
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        for (int k = 1; k < n && i + k < s.size(); ++k) c = (c << 6) | ((unsigned char)s[i + k] & 0x3F);
        out.push_back(c);
        i += n;
    }
    return out;
}

// The inverse of codePoints(): 0x3000 falls in the three-byte range and becomes E3 80 80 again.
// breakPieces() needs it to hand back UTF-8, which is what SDL_ttf measures and draws.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) out += char(c);
    else if (c < 0x800) out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
    else if (c < 0x10000) out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    else out += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    return out;
}

// Marks that may not begin a line, and marks that may not end one.
bool opensNoLine(char32_t c) { return std::u32string_view(U"，。、：；？！」』）》〉】…—ー,.;:?!)~～").find(c) != std::u32string_view::npos; }
bool endsNoLine(char32_t c) { return std::u32string_view(U"「『（《〈【(").find(c) != std::u32string_view::npos; }
// The ASCII test comes first because isalnum takes only values an unsigned char can hold. Letters
// beyond ASCII count as no word letters, so a line may break beside them.
bool isWordLetter(char32_t c) { return c < 0x80 && (std::isalnum(int(c)) || c == '_' || c == '@' || c == '#' || c == '\''); }

// The pieces a line may break between: a Latin word stays whole, marks keep to their neighbours.
std::vector<std::string> breakPieces(const std::string& paragraph) {
    std::vector<std::string> pieces;
    bool glueNext = false;
    std::u32string cps = codePoints(paragraph);
    for (size_t i = 0; i < cps.size(); ++i) {
        char32_t c = cps[i];
        // "「你好」 ok" comes out as "「你", "好」", " ", "ok": the opening bracket pulls the next letter
        // to it, the closing one joins the piece before, and k follows the word letter o.
        bool glue = glueNext || (!pieces.empty() && (opensNoLine(c) || (isWordLetter(c) && i > 0 && isWordLetter(cps[i - 1]))));
        if (glue && !pieces.empty()) pieces.back() += utf8(c);
        else pieces.push_back(utf8(c));
        glueNext = endsNoLine(c);
    }
    return pieces;
}

}  // namespace

TextPainter::TextPainter() = default;

// The fonts have to be closed while SDL_ttf is still up, so TTF_Quit comes last. A painter that
// never asked for a font may find the library not started, hence the test.
TextPainter::~TextPainter() {
    for (auto& [key, f] : mFonts) TTF_CloseFont(f);
    if (TTF_WasInit()) TTF_Quit();
}

// The first line that begins with "family=" decides, even when its value is empty, which gives
// false. Trailing spaces and the "\r" of a Windows line ending are cut off, as they would spoil
// the lookup by name.
bool TextPainter::familyOf(const std::string& descriptionText, std::string* family) {
    std::stringstream in(descriptionText);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("family=", 0) != 0) continue;
        *family = line.substr(7);
        while (!family->empty() && (family->back() == '\r' || family->back() == ' ')) family->pop_back();
        return !family->empty();
    }
    return false;
}

// Opens a font on first use and keeps it in mFonts, which owns it, so callers must not close what
// they get. The outline is part of the key because SDL_ttf stores it in the font itself: fill and
// stroke need two handles. A failure returns null with the reason in error and caches nothing.
TTF_Font* TextPainter::font(bool bold, int size, int outline, std::string* error) {
    auto key = std::make_tuple(bold, size, outline);
    if (auto it = mFonts.find(key); it != mFonts.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        *error = std::string("no fonts: ") + TTF_GetError();
        return nullptr;
    }
    // The face is looked up once for each weight and then kept, so setFamily() has to come before
    // the first font of that weight.
    if (mFaceFile[bold].empty()) {
        auto face = eng::findFamily(mFamily[bold], bold);
        if (!face) {
            *error = "the font family \"" + mFamily[bold] + "\" is not installed (fonts-noto-cjk)";
            return nullptr;
        }
        mFaceFile[bold] = face->path;
        // A font collection holds several faces in one file, so the path alone would not pick the
        // right one.
        mFaceIndex[bold] = face->index;
    }
    TTF_Font* f = TTF_OpenFontIndex(mFaceFile[bold].c_str(), size, mFaceIndex[bold]);
    if (!f) {
        *error = mFaceFile[bold] + ": " + TTF_GetError();
        return nullptr;
    }
    if (outline > 0) TTF_SetFontOutline(f, outline);
    mFonts[key] = f;
    return f;
}

// ---- fitting

std::vector<std::string> TextPainter::lines(TTF_Font* f, const OverlayItem& item, const std::string& words) {
    if (item.wrap <= 0) return linesOf(words);
    std::vector<std::string> out;
    for (auto& paragraph : linesOf(words)) {
        std::string line;
        for (auto& piece : breakPieces(paragraph)) {
            int w = 0, h = 0;
            std::string longer = line + piece;
            TTF_SizeUTF8(f, longer.c_str(), &w, &h);
            // An empty line takes its piece whatever the width, so a word wider than the wrap
            // stands alone instead of leaving an empty line before it. With a wrap of 100, pieces
            // of 60 and 50 make 110, and the second starts a new line.
            if (w <= item.wrap || line.empty()) {
                line = longer;
                continue;
            }
            out.push_back(line);
            // A space that falls on the break is dropped, or the next line would start indented.
            line = piece == " " || piece == "\u3000" ? "" : piece;
        }
        // The rest of the paragraph goes out even when empty, which keeps blank lines between
        // paragraphs.
        out.push_back(line);
    }
    return out;
}

int TextPainter::widest(TTF_Font* f, const std::vector<std::string>& lines) {
    int most = 0;
    for (auto& l : lines) {
        int w = 0, h = 0;
        if (!l.empty() && TTF_SizeUTF8(f, l.c_str(), &w, &h) == 0) most = std::max(most, w);
    }
    return most;
}

// The type size at which the widest line fits the item's width (its own size when it has none).
bool TextPainter::fitSize(const OverlayItem& item, const std::string& words, int* size, std::string* error) {
    *size = int(std::lround(item.size));
    // Each try scales the size by the overshoot: at size 40, a width of 500 against 400 allowed
    // gives 32. It then measures again, since width does not follow size exactly and the line
    // breaks may move. The size stops at 6, where words may still be too wide, and the eighth
    // estimate is taken unmeasured.
    for (int tries = 0; tries < 8; ++tries) {
        TTF_Font* f = font(item.bold, *size, 0, error);
        if (!f) return false;
        // The outline sticks out on both sides, so it counts twice: an outline of 1.5 adds 3
        // pixels.
        int w = widest(f, lines(f, item, words)) + int(std::ceil(2 * item.outline));
        if (item.width <= 0 || w <= item.width || *size <= 6) return true;
        *size = std::max(6, int(std::floor(*size * item.width / w)));
    }
    return true;
}

// ---- drawing

bool TextPainter::hasEveryLetter(TTF_Font* f, const std::string& words, std::string* error) {
    // Runs before anything is drawn and stops at the first missing letter. Line breaks and spaces
    // need no glyph check, since neither shows a box.
    for (char32_t c : codePoints(words)) {
        if (c == '\n' || c == ' ' || TTF_GlyphIsProvided32(f, c)) continue;
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
        *error = std::string("the font has no letter ") + code + " in \"" + words + "\"";
        return false;
    }
    return true;
}

// One line with its top-left at (x, y), its outline first.
bool TextPainter::drawLine(SDL_Surface* canvas, const OverlayItem& item, const Faces& faces, const std::string& line,
                           int x, int y, std::string* error) {
    if (faces.stroke) {
        const Rgba& oc = item.outlineColor;
        SDL_Surface* o = TTF_RenderUTF8_Blended(faces.stroke, line.c_str(), SDL_Color{oc.r, oc.g, oc.b, 255});
        // The outlined picture is larger by the outline on each side, so it starts that much
        // further up and left to lie centred under the fill. Text is rendered opaque and its alpha
        // goes in here, multiplied by the item's opacity.
        if (o) compositeOver(canvas, o, x - faces.outline, y - faces.outline, oc.a / 255.0f * item.opacity);
        SDL_FreeSurface(o);
    }
    const Rgba& c = item.color;
    SDL_Surface* s = TTF_RenderUTF8_Blended(faces.fill, line.c_str(), SDL_Color{c.r, c.g, c.b, 255});
    if (!s) {
        *error = "\"" + line + "\": " + TTF_GetError();
        return false;
    }
    compositeOver(canvas, s, x, y, c.a / 255.0f * item.opacity);
    SDL_FreeSurface(s);
    return true;
}

// The short rounded bar the header's titles have under their word, centred under the words.
void TextPainter::drawMark(SDL_Surface* canvas, const OverlayItem& item, float centre, float top, int size) {
    // At size 40 the bar is 42 wide and 6 high; at size 16 the height would be 2.4 and is raised
    // to 3.
    float w = size * 1.05f, h = std::max(3.0f, size * 0.15f);
    const Rgba& c = *item.mark;
    char svg[400];
    std::snprintf(svg, sizeof svg,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\"><rect x=\"0\" y=\"0\" "
                  "width=\"%.1f\" height=\"%.1f\" rx=\"%.1f\" fill=\"#%02x%02x%02x\"/></svg>",
                  int(std::ceil(w)), int(std::ceil(h)), w, h, h / 2, c.r, c.g, c.b);
    // The stream reads straight from svg without a copy, so the buffer must outlive the load.
    // IMG_LoadSVG_RW leaves the stream open, which is why it is closed by hand.
    SDL_RWops* rw = SDL_RWFromConstMem(svg, int(std::strlen(svg)));
    SDL_Surface* bar = rw ? IMG_LoadSVG_RW(rw) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (bar) compositeOver(canvas, bar, int(std::lround(centre - w / 2)), int(std::lround(top)), c.a / 255.0f * item.opacity);
    SDL_FreeSurface(bar);
}

// Settles the size, checks the letters, then breaks and places the lines, so a missing letter
// leaves the canvas untouched. A line that fails to render stops the work with the earlier lines
// already drawn.
bool TextPainter::paint(SDL_Surface* canvas, const OverlayItem& item, const std::string& words, std::string* error) {
    int size = 0;
    if (!fitSize(item, words, &size, error)) return false;
    Faces faces{font(item.bold, size, 0, error), nullptr, int(std::lround(item.outline))};
    if (!faces.fill || !hasEveryLetter(faces.fill, words, error)) return false;
    if (faces.outline > 0 && !(faces.stroke = font(item.bold, size, faces.outline, error))) return false;
    auto rows = lines(faces.fill, item, words);
    // The item's line height belongs to its own size and shrinks with the fitted one: 60 at size
    // 40 becomes 48 at size 32.
    float lh = item.lineHeight > 0 ? item.lineHeight * size / item.size : size * 1.3f;
    float span = (rows.size() - 1) * lh;
    float first = item.y;  // the first line's baseline
    if (item.valign == VAlign::Top) first = item.y + kIdeographTop * size;
    // One line of size 100 at y = 200 gets its baseline at 238, so the ideographs reach from 150
    // to 250, evenly around y.
    if (item.valign == VAlign::Middle) first = item.y - span / 2 + (kIdeographTop - kIdeographBottom) / 2 * size;
    if (item.valign == VAlign::Bottom) first = item.y - span - kIdeographBottom * size;
    // Starts inside out, so right > left holds below only if some line with a width was drawn;
    // without one there is no mark.
    float left = 1e9f, right = -1e9f;
    for (size_t i = 0; i < rows.size(); ++i) {
        int w = 0, h = 0;
        // A blank line is not drawn but keeps its place, because the height comes from i.
        if (rows[i].empty() || TTF_SizeUTF8(faces.fill, rows[i].c_str(), &w, &h) != 0) continue;
        float x = item.align == Align::Left ? item.x : item.align == Align::Center ? item.x - w / 2.0f : item.x - w;
        left = std::min(left, x);
        right = std::max(right, x + w);
        // SDL_ttf places a picture by its top edge, and the baseline lies one ascent below that.
        int top = int(std::lround(first + i * lh - TTF_FontAscent(faces.fill)));
        if (!drawLine(canvas, item, faces, rows[i], int(std::lround(x)), top, error)) return false;
    }
    if (item.mark && right > left) drawMark(canvas, item, (left + right) / 2, first + span + kIdeographBottom * size + size * 0.3f, size);
    return true;
}

}  // namespace assetgen
