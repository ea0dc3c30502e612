// Sections: finding the face · fitting · drawing.
#include "tools/asset_gen/text_painter.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "tools/asset_gen/composite.hpp"

namespace assetgen {

namespace {

// Ideographs stand from 0.88 em above the baseline to 0.12 em below it; a line is centred on that.
constexpr float kIdeographTop = 0.88f, kIdeographBottom = 0.12f;

std::vector<std::string> linesOf(const std::string& words) {
    std::vector<std::string> lines;
    std::stringstream in(words);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    if (lines.empty()) lines.emplace_back();
    return lines;
}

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

// ---- finding the face

bool findFace(const std::string& family, bool bold, std::string* file, int* index) {
    static bool ready = FcInit();
    if (!ready) return false;
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, (const FcChar8*)family.c_str());
    FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, p, &result);
    FcPatternDestroy(p);
    if (!match) return false;
    FcChar8* name = nullptr;
    FcChar8* path = nullptr;
    bool same = FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch &&
                FcStrCmpIgnoreCase(name, (const FcChar8*)family.c_str()) == 0;
    bool ok = same && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
    if (ok) {
        *file = (const char*)path;
        FcPatternGetInteger(match, FC_INDEX, 0, index);
    }
    FcPatternDestroy(match);
    return ok;
}

}  // namespace

TextPainter::TextPainter() = default;

TextPainter::~TextPainter() {
    for (auto& [key, f] : mFonts) TTF_CloseFont(f);
    if (TTF_WasInit()) TTF_Quit();
}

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

TTF_Font* TextPainter::font(bool bold, int size, int outline, std::string* error) {
    auto key = std::make_tuple(bold, size, outline);
    if (auto it = mFonts.find(key); it != mFonts.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        *error = std::string("no fonts: ") + TTF_GetError();
        return nullptr;
    }
    if (mFaceFile[bold].empty() && !findFace(mFamily[bold], bold, &mFaceFile[bold], &mFaceIndex[bold])) {
        *error = "the font family \"" + mFamily[bold] + "\" is not installed (fonts-noto-cjk)";
        return nullptr;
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

int TextPainter::widest(TTF_Font* f, const std::string& words) {
    int most = 0;
    for (auto& l : linesOf(words)) {
        int w = 0, h = 0;
        if (!l.empty() && TTF_SizeUTF8(f, l.c_str(), &w, &h) == 0) most = std::max(most, w);
    }
    return most;
}

// The type size at which the widest line fits the item's width (its own size when it has none).
bool TextPainter::fitSize(const OverlayItem& item, const std::string& words, int* size, std::string* error) {
    *size = int(std::lround(item.size));
    for (int tries = 0; tries < 8; ++tries) {
        TTF_Font* f = font(item.bold, *size, 0, error);
        if (!f) return false;
        int w = widest(f, words) + int(std::ceil(2 * item.outline));
        if (item.width <= 0 || w <= item.width || *size <= 6) return true;
        *size = std::max(6, int(std::floor(*size * item.width / w)));
    }
    return true;
}

// ---- drawing

bool TextPainter::paint(SDL_Surface* canvas, const OverlayItem& item, const std::string& words, std::string* error) {
    int size = 0;
    if (!fitSize(item, words, &size, error)) return false;
    TTF_Font* f = font(item.bold, size, 0, error);
    if (!f) return false;
    for (char32_t c : codePoints(words)) {
        if (c == '\n' || c == ' ' || TTF_GlyphIsProvided32(f, c)) continue;
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
        *error = std::string("the font has no letter ") + code + " in \"" + words + "\"";
        return false;
    }
    int outline = int(std::lround(item.outline));
    TTF_Font* stroke = outline > 0 ? font(item.bold, size, outline, error) : nullptr;
    if (outline > 0 && !stroke) return false;
    auto lines = linesOf(words);
    float lh = item.lineHeight > 0 ? item.lineHeight * size / item.size : size * 1.3f;
    float first = item.y;  // the first line's baseline
    float span = (lines.size() - 1) * lh;
    if (item.valign == VAlign::Top) first = item.y + kIdeographTop * size;
    if (item.valign == VAlign::Middle) first = item.y - span / 2 + (kIdeographTop - kIdeographBottom) / 2 * size;
    if (item.valign == VAlign::Bottom) first = item.y - span - kIdeographBottom * size;
    float alpha = item.color.a / 255.0f * item.opacity;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        int w = 0, h = 0;
        TTF_SizeUTF8(f, lines[i].c_str(), &w, &h);
        float left = item.align == Align::Left ? item.x : item.align == Align::Center ? item.x - w / 2.0f : item.x - w;
        int px = int(std::lround(left)), py = int(std::lround(first + i * lh - TTF_FontAscent(f)));
        if (stroke) {
            SDL_Color oc{item.outlineColor.r, item.outlineColor.g, item.outlineColor.b, 255};
            SDL_Surface* o = TTF_RenderUTF8_Blended(stroke, lines[i].c_str(), oc);
            if (o) compositeOver(canvas, o, px - outline, py - outline, item.outlineColor.a / 255.0f * item.opacity);
            SDL_FreeSurface(o);
        }
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, lines[i].c_str(), SDL_Color{item.color.r, item.color.g, item.color.b, 255});
        if (!s) {
            *error = std::string("\"") + lines[i] + "\": " + TTF_GetError();
            return false;
        }
        compositeOver(canvas, s, px, py, alpha);
        SDL_FreeSurface(s);
    }
    return true;
}

}  // namespace assetgen
