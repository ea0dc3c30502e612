// Sections: UTF-8 · font descriptions · finding a face · the font cache · glyphs
#include "engine/font.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/char_class.hpp"
#include "engine/director.hpp"
#include "engine/file_utils.hpp"
#include "engine/log.hpp"
#include "engine/packs.hpp"
#include "engine/renderer.hpp"
#include "engine/utf8_append.hpp"

namespace eng {

// ---- UTF-8

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the valid sequence starting at s[i], or 0. Overlong forms, surrogates and code
// points above U+10FFFF are not valid.
size_t sequenceLength(std::string_view s, size_t i) {
    auto at = [&](size_t k) { return i + k < s.size() ? (unsigned char)s[i + k] : 0; };
    unsigned char b = at(0);
    if (b < 0x80) return 1;
    size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0) return 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
    if (at(1) < lo || at(1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (!isContinuation(at(k))) return 0;
    return n;
}

}  // namespace

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t n = sequenceLength(text, i);
        if (n == 0) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        auto b0 = (unsigned char)text[i];
        char32_t c = n == 1 ? b0 : n == 2 ? b0 & 0x1F : n == 3 ? b0 & 0x0F : b0 & 0x07;
        for (size_t k = 1; k < n; ++k) c = (c << 6) | ((unsigned char)text[i + k] & 0x3F);
        out.push_back(c);
        i += n;
    }
    return out;
}

bool isValidUtf8(std::string_view text) {
    for (size_t i = 0, n; i < text.size(); i += n)
        if ((n = sequenceLength(text, i)) == 0) return false;
    return true;
}

std::string encodeUtf8(std::u32string_view codes) {
    std::string out;
    for (char32_t c : codes) appendUtf8(out, c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? kReplacement : c);
    return out;
}

// ---- font descriptions

namespace {

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool readPositive(const std::string& v, float& out) {
    char* end = nullptr;
    float f = std::strtof(v.c_str(), &end);
    if (v.empty() || *end != '\0' || !(f > 0) || !std::isfinite(f)) return false;
    out = f;
    return true;
}

// One "key=value" line into d; false when the value is wrong. Unknown keys are ignored.
bool readEntry(const std::string& key, const std::string& value, FontDescription& d, bool& baseGiven) {
    if (key == "family") d.family = value;
    if (key == "weight") {
        d.bold = value == "bold";
        return value == "bold" || value == "regular";
    }
    if (key == "size") return readPositive(value, d.size);
    if (key == "line_height") return readPositive(value, d.lineHeight);
    if (key == "base") {
        baseGiven = true;
        return readPositive(value, d.base);
    }
    return true;
}

}  // namespace

std::optional<FontDescription> FontDescription::parse(const std::string& text) {
    FontDescription d;
    d.family.clear();
    bool baseGiven = false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) return std::nullopt;
        if (!readEntry(trim(line.substr(0, eq)), trim(line.substr(eq + 1)), d, baseGiven)) return std::nullopt;
    }
    if (d.family.empty()) return std::nullopt;
    // Ideographs stand about 0.88 em above the baseline: centre their em box in the line.
    if (!baseGiven) d.base = (d.lineHeight - d.size) / 2 + d.size * 0.88f;
    return d;
}

// ---- finding a face

#ifdef __EMSCRIPTEN__
// A browser has no fontconfig: the page ships the faces the game needs in the table
// "/fonts/faces.txt", one line a face in the order a letter is looked for:
//   family<TAB>kind<TAB>file<TAB>picture size<TAB>letters
// The kind is "regular" or "bold" for the family's own faces (the story's letters), "regular+" or
// "bold+" for a part of the typing set that lends letters to them, "emoji" for a part of the
// colour emoji; a part lists its letters. A face of pictures at one size gives that size, else 0.
// The parts come only when asked for (engine/packs.hpp).
namespace {

constexpr const char* kShippedFaces = "/fonts/faces.txt";

struct ShippedFace {
    std::string family, kind;
    FaceFile file;
    std::u32string letters;  // in order
};

std::vector<std::string> tabFields(const std::string& line) {
    std::vector<std::string> out;
    for (size_t at = 0;;) {
        size_t tab = line.find('\t', at);
        out.push_back(line.substr(at, tab == std::string::npos ? tab : tab - at));
        if (tab == std::string::npos) return out;
        at = tab + 1;
    }
}

// Read once it is there: the table comes with the start's files.
const std::vector<ShippedFace>& shippedFaces() {
    static std::vector<ShippedFace> table;
    if (!table.empty()) return table;
    std::ifstream in(kShippedFaces);
    for (std::string line; std::getline(in, line);) {
        auto f = tabFields(line);
        if (f.size() < 3) continue;
        ShippedFace face{f[0], f[1], FaceFile{"/fonts/" + f[2], 0}, {}};
        if (f.size() > 3) face.file.pixelSize = std::atof(f[3].c_str());
        if (f.size() > 4) face.letters = decodeUtf8(f[4]);
        std::sort(face.letters.begin(), face.letters.end());
        table.push_back(std::move(face));
    }
    return table;
}

const char* weightName(bool bold) { return bold ? "bold" : "regular"; }

std::optional<FaceFile> ownFace(const std::string* family, bool bold) {
    for (const auto& f : shippedFaces())
        if ((!family || f.family == *family) && f.kind == weightName(bold)) return f.file;
    return std::nullopt;
}

bool arrived(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

// The player's texts are Traditional Chinese; every shipped face covers it.
std::optional<FaceFile> findForLanguage(const char*, bool bold) { return ownFace(nullptr, bold); }

}  // namespace

std::optional<FaceFile> findFamily(const std::string& family, bool bold) { return ownFace(&family, bold); }

// The part of the typing set of that weight that has the letter, else the emoji part that has
// it: the pictures, and the symbols (❤, ☺) drawn as emoji when the player picks them on a
// phone's emoji keyboard. A part not there yet is asked for, and given as pending.
std::optional<FaceFile> findFaceWith(char32_t c, bool bold) {
    std::string lending = std::string(weightName(bold)) + "+";
    for (const auto& f : shippedFaces()) {
        if (f.kind != lending && f.kind != "emoji") continue;
        if (!std::binary_search(f.letters.begin(), f.letters.end(), c)) continue;
        FaceFile file = f.file;
        file.pending = !arrived(file.path);
        if (file.pending) packs::need(file.path);
        return file;
    }
    return std::nullopt;
}

void fetchTypingFaces(bool bold) {
    std::string lending = std::string(weightName(bold)) + "+";
    for (const auto& f : shippedFaces())
        if (f.kind == lending && !arrived(f.file.path)) packs::need(f.file.path);
}

#else
namespace {

bool hasFamily(FcPattern* match, const std::string& family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (FcStrCmpIgnoreCase(name, (const FcChar8*)family.c_str()) == 0) return true;
    return false;
}

// The best face for the pattern (which it destroys); with a family given, only that family.
std::optional<FaceFile> bestFace(FcPattern* pattern, const std::string* family) {
    static bool ready = FcInit();
    std::optional<FaceFile> out;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = ready ? FcFontMatch(nullptr, pattern, &result) : nullptr;
    FcChar8* file = nullptr;
    if (match && (!family || hasFamily(match, *family)) &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        out = FaceFile{(const char*)file, 0};
        FcPatternGetInteger(match, FC_INDEX, 0, &out->index);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return out;
}

FcPattern* weightPattern(bool bold) {
    FcPattern* p = FcPatternCreate();
    FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    return p;
}

// The player's texts are Traditional Chinese: any face that covers it will do.
std::optional<FaceFile> findForLanguage(const char* lang, bool bold) {
    FcPattern* p = weightPattern(bold);
    FcPatternAddString(p, FC_LANG, (const FcChar8*)lang);
    return bestFace(p, nullptr);
}

}  // namespace

std::optional<FaceFile> findFamily(const std::string& family, bool bold) {
    FcPattern* p = weightPattern(bold);
    FcPatternAddString(p, FC_FAMILY, (const FcChar8*)family.c_str());
    return bestFace(p, &family);
}

namespace {

bool hasLetter(FcPattern* font, char32_t c) {
    FcCharSet* letters = nullptr;
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &letters) == FcResultMatch && FcCharSetHasChar(letters, c);
}

FaceFile faceFileOf(FcPattern* font) {
    FaceFile out;
    FcChar8* file = nullptr;
    FcPatternGetString(font, FC_FILE, 0, &file);
    out.path = file ? (const char*)file : "";
    FcPatternGetInteger(font, FC_INDEX, 0, &out.index);
    // Colour emoji faces count as scalable to fontconfig but hold pictures at one size only.
    FcBool outline = FcTrue;
    if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline)
        FcPatternGetDouble(font, FC_PIXEL_SIZE, 0, &out.pixelSize);
    return out;
}

// The faces in fontconfig's order of preference for the letter, the first that has it.
std::optional<FaceFile> searchFaceWith(char32_t c) {
    static bool ready = FcInit();
    if (!ready) return std::nullopt;
    FcPattern* p = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, c);
    FcPatternAddCharSet(p, FC_CHARSET, wanted);
    FcCharSetDestroy(wanted);
    FcPatternAddString(p, FC_FAMILY, (const FcChar8*)(isEmojiPicture(c) ? "emoji" : "sans-serif"));
    if (isEmojiPicture(c)) FcPatternAddBool(p, FC_COLOR, FcTrue);
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcFontSet* fonts = FcFontSort(nullptr, p, FcFalse, nullptr, &result);
    int found = -1;
    for (int i = 0; fonts && i < fonts->nfont && found < 0; ++i)
        if (hasLetter(fonts->fonts[i], c)) found = i;
    FaceFile face = found >= 0 ? faceFileOf(fonts->fonts[found]) : FaceFile{};
    if (fonts) FcFontSetDestroy(fonts);
    FcPatternDestroy(p);
    if (face.path.empty()) return std::nullopt;
    return face;
}

}  // namespace

void fetchTypingFaces(bool) {}

std::optional<FaceFile> findFaceWith(char32_t c, bool) {
    static auto* found = new std::unordered_map<char32_t, std::optional<FaceFile>>;  // lives to the end
    auto it = found->find(c);
    if (it == found->end()) it = found->emplace(c, searchFaceWith(c)).first;
    return it->second;
}
#endif

// ---- the font cache

namespace {

struct Registry {
    std::vector<FontPtr> fonts;  // one per distinct description
    std::map<std::string, FontPtr> byFile;
    std::vector<TexturePtr> orphans;  // pictures of a renderer that went away unannounced
};

// Never destroyed: at the end of the process SDL and SDL_ttf are gone before static destructors
// would run, and freeing faces or pictures then would touch freed memory.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

FontPtr fontFor(const FontDescription& d) {
    auto& fonts = registry().fonts;
    auto it = std::find_if(fonts.begin(), fonts.end(), [&](const FontPtr& f) { return f->description() == d; });
    if (it != fonts.end()) return *it;
    fonts.push_back(std::make_shared<Font>(d));
    return fonts.back();
}

SDL_Renderer* currentRenderer() {
    if (!Director::exists() || !Director::get().renderer()) return nullptr;
    return Director::get().renderer()->sdl();
}

}  // namespace

FontPtr Font::fromDescriptionFile(const std::string& file) {
    auto& byFile = registry().byFile;
    if (auto it = byFile.find(file); it != byFile.end()) return it->second;
    auto text = FileUtils::get().readText(file);
    auto desc = text ? FontDescription::parse(*text) : std::nullopt;
    if (!text) log("font description %s not found; using the system font", file.c_str());
    else if (!desc) log("font description %s unreadable; using the system font", file.c_str());
    FontPtr f = desc ? fontFor(*desc) : system(false);
    byFile[file] = f;
    return f;
}

FontPtr Font::system(bool bold) {
    FontDescription d;
    d.bold = bold;
    return fontFor(d);
}

void Font::purgeTextures() {
    for (auto& f : registry().fonts) f->dropTextures();
}

void Font::shutdown() {
    for (auto& f : registry().fonts) f->close();
    registry().byFile.clear();
}

Font::~Font() { close(); }

bool Font::isOpen() { return open(); }

bool Font::open() {
    if (!mFaces.empty()) return true;
    if (mOpenTried) return false;
    mOpenTried = true;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        log("fonts unavailable: %s", TTF_GetError());
        return false;
    }
    auto face = findFamily(mDesc.family, mDesc.bold);
    if (!face && !packs::startReady()) {
        mOpenTried = false;  // the faces come with the start's files: looked for again then
        return false;
    }
    if (!face) {
        face = findForLanguage("zh-tw", mDesc.bold);
        log("font family %s not found; using %s", mDesc.family.c_str(), face ? face->path.c_str() : "none");
    }
    if (!face || !openFace(*face)) return false;
    mPath = face->path;
    return true;
}

// The face at the font's size (a face of pictures at its one size), added to mFaces.
std::optional<size_t> Font::openFace(const FaceFile& file) {
    bool pictures = file.pixelSize > 0;
    // SDL_ttf takes the number of the picture size for a face that has no other.
    int size = pictures ? 0 : int(std::lround(mDesc.size));
    TTF_Font* ttf = TTF_OpenFontIndex(file.path.c_str(), size, file.index);
    if (!ttf) {
        log("font %s unreadable: %s", file.path.c_str(), TTF_GetError());
        return std::nullopt;
    }
    float scale = pictures ? mDesc.size / float(file.pixelSize) : 1.f;
    mFaces.push_back({file, ttf, scale, TTF_FontAscent(ttf), TTF_FontHeight(ttf)});
    return mFaces.size() - 1;
}

// The font's own face when it has the letter, else another installed face that has it; none
// while that face is on its way (*pending).
std::optional<size_t> Font::faceFor(char32_t c, bool* pending) {
    if (TTF_GlyphIsProvided32(mFaces[0].ttf, c)) return 0;
    auto file = findFaceWith(c, mDesc.bold);
    if (!file) return std::nullopt;
    if (file->pending) {
        *pending = true;
        return std::nullopt;
    }
    std::optional<size_t> face;
    for (size_t i = 1; i < mFaces.size() && !face; ++i)
        if (mFaces[i].file.path == file->path && mFaces[i].file.index == file->index) face = i;
    if (!face) face = openFace(*file);
    // The face offered may lack it too (fontconfig's best guess).
    if (face && !TTF_GlyphIsProvided32(mFaces[*face].ttf, c)) return std::nullopt;
    return face;
}

// A face has arrived since the letters waiting for one were looked up: they are looked up again.
void Font::forgetPending() {
    int now = packs::arrivals();
    if (mPendingGlyphs == 0 || now == mArrivalsSeen) return;
    mArrivalsSeen = now;
    std::erase_if(mGlyphs, [](const auto& entry) { return entry.second.pending; });
    mPendingGlyphs = 0;
}

void Font::close() {
    dropTextures();
    mGlyphs.clear();
    for (Face& f : mFaces)
        if (TTF_WasInit()) TTF_CloseFont(f.ttf);
    mFaces.clear();
    mOpenTried = false;
    mPath.clear();
}

void Font::dropTextures() {
    for (auto& [c, g] : mGlyphs) {
        g.pictured = false;
        g.rendered = false;
    }
    mLetters.clear();
    mColours.clear();
    mTextureOwner = nullptr;
}

// ---- glyphs

namespace {

bool isLineBreak(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool isBlank(char32_t c) {
    return c == 0x20 || c == 0x09 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Marks that take no room: a font without them must not show its empty box for them.
bool isInvisibleMark(char32_t c) {
    return c == 0xAD || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF ||
           (c >= 0xE0000 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF);
}

float advanceOf(TTF_Font* face, char32_t c) {
    int minx, maxx, miny, maxy, advance = 0;
    if (TTF_GlyphMetrics32(face, c, &minx, &maxx, &miny, &maxy, &advance) != 0) return 0;
    return float(advance);
}

}  // namespace

Font::Glyph& Font::metrics(char32_t c) {
    forgetPending();
    if (auto it = mGlyphs.find(c); it != mGlyphs.end()) return it->second;
    Glyph g;
    bool silent = isLineBreak(c) || (isControl(c) && c != 0x09);
    bool unseen = isInvisibleMark(c) && open() && !TTF_GlyphIsProvided32(mFaces[0].ttf, c);
    if (open() && !silent && !unseen) {
        char32_t shown = c == 0x09 ? U' ' : c;
        auto face = faceFor(shown, &g.pending);
        // A letter no face has shows the font's empty box, so a missing letter is seen, not lost.
        g.boxed = !face;
        g.face = face.value_or(0);
        g.advance = advanceOf(mFaces[g.face].ttf, shown) * mFaces[g.face].scale;
        g.drawable = !isBlank(c);
    } else if (!mOpenTried) {
        g.pending = true;  // the font's own faces are still on their way
    }
    if (g.pending && mPendingGlyphs++ == 0) mArrivalsSeen = packs::arrivals();
    return mGlyphs.emplace(c, g).first->second;
}

const Font::Glyph& Font::glyph(char32_t c) {
    Glyph& g = metrics(c);
    if (!g.drawable) return g;
    SDL_Renderer* now = currentRenderer();
    if (now && now != mTextureOwner) {
        if (mTextureOwner) {
            log("font pictures outlived their renderer; call Font::purgeTextures first");
            for (const TextureAtlas* atlas : {&mLetters, &mColours})
                for (size_t i = 0; i < atlas->pages(); ++i) registry().orphans.push_back(atlas->page(i));
        }
        dropTextures();
        mTextureOwner = now;
    }
    if (!g.rendered && now) render(c, g);
    return g;
}

namespace {

// A picture of colours (an emoji) rather than white letters to be tinted.
bool hasColours(SDL_Surface* s) {
    if (SDL_LockSurface(s) != 0) return false;
    bool coloured = false;
    for (int y = 0; y < s->h && !coloured; ++y) {
        auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w && !coloured; ++x) {
            Uint8 r, gr, b, a;
            SDL_GetRGBA(row[x], s->format, &r, &gr, &b, &a);
            coloured = a > 0 && (r != gr || gr != b);
        }
    }
    SDL_UnlockSurface(s);
    return coloured;
}

// The picture of a face at another size, brought to the font's.
SDL_Surface* scaled(SDL_Surface* s, float scale) {
    if (scale == 1.f) return s;
    int w = std::max(1, int(std::lround(float(s->w) * scale))), h = std::max(1, int(std::lround(float(s->h) * scale)));
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, s->format->format);
    if (out && SDL_SoftStretchLinear(s, nullptr, out, nullptr) != 0) {
        SDL_FreeSurface(out);
        out = nullptr;
    }
    SDL_FreeSurface(s);
    return out;
}

}  // namespace

void Font::render(char32_t c, Glyph& g) {
    g.rendered = true;
    const Face& face = mFaces[g.face];
    SDL_Surface* s = TTF_RenderGlyph32_Blended(face.ttf, c, SDL_Color{255, 255, 255, 255});
    if (!s) return;  // SDL_ttf refuses some empty glyphs; they have nothing to show anyway
    int minx = 0, maxx, miny, maxy = 0, advance;
    TTF_GlyphMetrics32(face.ttf, c, &minx, &maxx, &miny, &maxy, &advance);
    // The picture is a line of one letter: its top row is the ascent line, and a letter that
    // reaches left of the pen is moved right by that much.
    g.left = -float(std::max(0, -minx)) * face.scale;
    g.top = float(s->h > face.height && maxy > face.ascent ? maxy : face.ascent) * face.scale;
    g.coloured = hasColours(s);
    s = scaled(s, face.scale);
    if (!s) return;
    // Every picture keeps the full line height, so that the letters of a line, scaled down, land
    // on the same pixel rows.
    if (auto place = (g.coloured ? mColours : mLetters).add(s)) {
        g.pictured = true;
        g.place = *place;
    }
    SDL_FreeSurface(s);
}

}  // namespace eng
