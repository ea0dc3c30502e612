/*
 * Takes a parsed sheet's items one by one: text goes to mText, after a lookup in the story if it
 * names a key, and pictures are loaded from the art folder and handed to compositeOver. The first
 * item that fails ends the walk, with earlier items already on the canvas. The error pointer is
 * written without a test, so it must not be null.
 */
#include "tools/asset_gen/overlay_painter.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>

#include "tools/asset_gen/composite.hpp"
#include "tools/asset_gen/story_texts.hpp"
#include "tools/asset_gen/text_painter.hpp"

namespace assetgen {

namespace fs = std::filesystem;

bool OverlayPainter::paint(SDL_Surface* canvas, const OverlaySheet& sheet, std::string* error) {
    for (auto& item : sheet.items()) {
        std::string why;
        bool ok = item.kind == OverlayItem::Kind::Text ? paintText(canvas, item, &why) : paintPicture(canvas, item, &why);
        if (ok) continue;
        *error = "line " + std::to_string(item.line) + ": " + why;
        return false;
    }
    return true;
}

bool OverlayPainter::paintText(SDL_Surface* canvas, const OverlayItem& item, std::string* error) {
    std::string words = item.text;
    if (!item.textsKey.empty()) {
        // Without a story every key counts as not found, so the item fails instead of leaving its
        // words out unnoticed.
        auto found = mStory ? mStory->lookup(item.textsKey) : std::nullopt;
        if (!found) {
            *error = "the game's texts have no \"" + item.textsKey + "\"";
            return false;
        }
        words = *found;
    }
    return mText.paint(canvas, item, words, error);
}

bool OverlayPainter::paintPicture(SDL_Surface* canvas, const OverlayItem& item, std::string* error) {
    fs::path file = mArtDir / item.picture;
    if (item.picture.find("..") != std::string::npos || file.extension() != ".svg" || !fs::is_regular_file(file)) {
        *error = "no picture " + item.picture + " in the art folder";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, int(std::lround(item.width)), int(std::lround(item.height))) : nullptr;
    // IMG_LoadSizedSVG_RW leaves the stream open, so it is closed here whether or not the load
    // worked.
    if (rw) SDL_RWclose(rw);
    if (!s) {
        *error = item.picture + ": " + IMG_GetError();
        return false;
    }
    compositeOver(canvas, s, int(std::lround(item.x)), int(std::lround(item.y)), item.opacity);
    SDL_FreeSurface(s);
    return true;
}

}  // namespace assetgen
