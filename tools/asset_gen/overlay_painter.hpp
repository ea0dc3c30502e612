// Lays the items of an overlay sheet over a rasterised picture, in the order written: words in the
// game's font, and other pictures of the art folder (an avatar inside a name plate or a portrait)
// rasterised afresh at the size of their box, so one drawing serves every size it is shown at.
#pragma once
#include <filesystem>
#include <string>

#include "tools/asset_gen/overlay_sheet.hpp"

struct SDL_Surface;

namespace assetgen {

class StoryTexts;
class TextPainter;

class OverlayPainter {
public:
    OverlayPainter(std::filesystem::path artDir, const StoryTexts* story, TextPainter& text)
        : mArtDir(std::move(artDir)), mStory(story), mText(text) {}

    // canvas is RGBA32. False with "line N: reason" in error.
    bool paint(SDL_Surface* canvas, const OverlaySheet& sheet, std::string* error);

private:
    bool paintText(SDL_Surface* canvas, const OverlayItem& item, std::string* error);
    bool paintPicture(SDL_Surface* canvas, const OverlayItem& item, std::string* error);

    std::filesystem::path mArtDir;
    const StoryTexts* mStory;
    TextPainter& mText;
};

}  // namespace assetgen
