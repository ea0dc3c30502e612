// Draws every SVG under the art folder into the picture the game loads: "art/a/b.svg" becomes
// "a/b.png" in the output, and "art/line.jpg.svg" becomes "line.jpg" (JPEG has no transparency,
// so those are laid on white). The words of a picture come from the overlay sheet beside it
// ("art/a/b.text.txt", see overlay_sheet.hpp), set in the game's font over the drawing.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tools/asset_gen/text_painter.hpp"

struct SDL_Surface;

namespace assetgen {

class StoryTexts;

class PictureBuilder {
public:
    static constexpr const char* kOverlaySuffix = ".text.txt";

    // The story whose texts an overlay sheet may name ("story=name/0"); none: such sheets fail.
    void setStory(const StoryTexts* story) { mStory = story; }
    TextPainter& text() { return mText; }
    // False when any picture could not be drawn or written; every failure is in errors().
    bool build(const std::filesystem::path& artDir, const std::filesystem::path& outDir);
    int count() const { return mCount; }
    const std::vector<std::string>& errors() const { return mErrors; }

    static std::filesystem::path outputName(const std::filesystem::path& relativeSvg);
    static std::filesystem::path overlayOf(const std::filesystem::path& svg);  // "a/b.svg" → "a/b.text.txt"

private:
    bool draw(const std::filesystem::path& artDir, const std::filesystem::path& svg, const std::filesystem::path& out);
    bool overlay(const std::filesystem::path& artDir, const std::filesystem::path& svg, SDL_Surface** canvas);
    void findOrphanSheets(const std::filesystem::path& artDir);
    const StoryTexts* mStory = nullptr;
    TextPainter mText;
    std::vector<std::string> mErrors;
    int mCount = 0;
};

}  // namespace assetgen
