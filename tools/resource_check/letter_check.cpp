#include "tools/resource_check/letter_check.hpp"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <sstream>

#include "engine/file_utils.hpp"
#include "engine/font.hpp"

namespace rescheck {

namespace {

std::string familyOf(const std::string& description, bool* bold) {
    std::stringstream in(description);
    std::string family;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("family=", 0) == 0) family = line.substr(7);
        if (line == "weight=bold") *bold = true;
    }
    return family;
}

// The face file of the family, or empty when fontconfig has no face of that family.
std::string faceFile(const std::string& family, bool bold, int* index) {
    static bool ready = FcInit();
    if (!ready) return {};
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, (const FcChar8*)family.c_str());
    FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, p, &result);
    FcPatternDestroy(p);
    std::string file;
    FcChar8* name = nullptr;
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch &&
        FcStrCmpIgnoreCase(name, (const FcChar8*)family.c_str()) == 0 &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        file = (const char*)path;
        FcPatternGetInteger(match, FC_INDEX, 0, index);
    }
    if (match) FcPatternDestroy(match);
    return file;
}

bool takesNoRoom(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || (c >= 0x2000 && c <= 0x200F) || c == 0x2028 ||
           c == 0x2029 || (c >= 0x202A && c <= 0x202F) || (c >= 0x2060 && c <= 0x2064) || c == 0x3000 ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF;
}

}  // namespace

LetterCheck::~LetterCheck() {
    for (TTF_Font* f : mFaces) TTF_CloseFont(f);
    if (TTF_WasInit()) TTF_Quit();
}

bool LetterCheck::open(const std::vector<std::string>& descriptionFiles, std::string* error) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        *error = std::string("no fonts: ") + TTF_GetError();
        return false;
    }
    for (const auto& file : descriptionFiles) {
        auto text = eng::FileUtils::get().readText(file);
        bool bold = false;
        std::string family = text ? familyOf(*text, &bold) : std::string();
        int index = 0;
        std::string face = family.empty() ? std::string() : faceFile(family, bold, &index);
        TTF_Font* f = face.empty() ? nullptr : TTF_OpenFontIndex(face.c_str(), 24, index);
        if (!f) {
            *error = file + ": the font family \"" + family + "\" is not installed";
            return false;
        }
        mFaces.push_back(f);
    }
    return true;
}

std::vector<std::string> LetterCheck::missing(const std::string& text) const {
    std::vector<std::string> out;
    for (char32_t c : eng::decodeUtf8(text)) {
        if (c < 0x80 && c >= 0x20 && c != 0x7F) continue;  // every face of ours has ASCII
        if (takesNoRoom(c)) continue;
        for (TTF_Font* f : mFaces) {
            if (TTF_GlyphIsProvided32(f, c)) continue;
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X ", unsigned(c));
            out.push_back(code + eng::encodeUtf8(std::u32string(1, c)));
            break;
        }
    }
    return out;
}

}  // namespace rescheck
