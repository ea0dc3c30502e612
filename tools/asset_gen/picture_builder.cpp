/*
 * Turns each SVG under a folder into a PNG or JPEG and collects what went wrong. build lists the
 * drawings, and draw takes each one through loading, conversion to RGBA32, the overlay sheet and
 * saving; findOrphanSheets then looks for sheets left without a drawing. A picture that fails adds
 * to mErrors and the loop goes on to the next. Errors and the count are not reset, so they add up
 * when build is called again on the same object.
 */
#include "tools/asset_gen/picture_builder.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tools/asset_gen/overlay_painter.hpp"
#include "tools/asset_gen/overlay_sheet.hpp"

namespace assetgen {

namespace fs = std::filesystem;

namespace {

bool isJpeg(const fs::path& p) {
    std::string ext = p.extension().string();
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".jpg" || ext == ".jpeg";
}

int saveJpeg(SDL_Surface* s, const fs::path& out) {
    SDL_Surface* flat = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 24, SDL_PIXELFORMAT_RGB24);
    if (!flat) return -1;
    // The target has no alpha, so it is filled with white first and the picture is blended onto
    // it; half transparent pixels then come out as a mix with white.
    SDL_FillRect(flat, nullptr, SDL_MapRGB(flat->format, 255, 255, 255));
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    int rc = SDL_BlitSurface(s, nullptr, flat, nullptr);
    if (rc == 0) rc = IMG_SaveJPG(flat, out.c_str(), 92);
    SDL_FreeSurface(flat);
    return rc;
}

// The picture without its fully transparent columns at the left and the right (it takes s).
SDL_Surface* trimmedColumns(SDL_Surface* s) {
    // RGBA32 keeps alpha in the fourth byte of a pixel on every platform. Any alpha above 0
    // counts, so a faint column is kept. Rows are stepped by pitch because they may be padded.
    auto opaque = [s](int col) {
        for (int row = 0; row < s->h; ++row)
            if (static_cast<uint8_t*>(s->pixels)[row * s->pitch + col * 4 + 3] != 0) return true;
        return false;
    };
    // The scans stop where they meet, so a wholly transparent picture keeps one column and a width
    // of 0 is never asked for. In a picture 10 wide with paint in columns 3 to 6, left ends at 3
    // and right at 6, which gives a width of 4.
    int left = 0, right = s->w - 1;
    while (left < right && !opaque(left)) ++left;
    while (right > left && !opaque(right)) --right;
    if (left == 0 && right == s->w - 1) return s;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, right - left + 1, s->h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return s;
    SDL_Rect from{left, 0, right - left + 1, s->h};
    // Blending is turned off so that pixels are copied with their alpha; blended onto the empty
    // surface, soft edges would turn darker.
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(s, &from, out, nullptr);
    SDL_FreeSurface(s);
    return out;
}

}  // namespace

fs::path PictureBuilder::outputName(const fs::path& relativeSvg) {
    fs::path p = relativeSvg;
    p.replace_extension();  // "line.jpg.svg" → "line.jpg", "a/b.svg" → "a/b"
    // The suffix is appended rather than set as an extension, which would cut "v1.2" at its dot.
    if (!isJpeg(p)) p += ".png";
    return p;
}

fs::path PictureBuilder::overlayOf(const fs::path& svg) {
    fs::path p = svg;
    p.replace_extension();
    p += kOverlaySuffix;
    return p;
}

bool PictureBuilder::build(const fs::path& artDir, const fs::path& outDir) {
    std::error_code ec;
    if (!fs::is_directory(artDir, ec)) {
        mErrors.push_back(artDir.string() + ": no art folder");
        return false;
    }
    std::vector<fs::path> svgs;
    for (auto& e : fs::recursive_directory_iterator(artDir))
        if (e.is_regular_file() && e.path().extension() == ".svg") svgs.push_back(e.path());
    // Directory order is unspecified; sorting keeps the order of work and of errors the same from
    // run to run.
    std::sort(svgs.begin(), svgs.end());
    for (auto& svg : svgs) {
        fs::path out = outDir / outputName(fs::relative(svg, artDir));
        if (draw(artDir, svg, out)) mCount++;
    }
    findOrphanSheets(artDir);
    return mErrors.empty();
}

bool PictureBuilder::draw(const fs::path& artDir, const fs::path& svg, const fs::path& out) {
    std::error_code ec;
    // ec is not read: if the folder cannot be made, the save below fails and is reported.
    fs::create_directories(out.parent_path(), ec);
    SDL_Surface* loaded = IMG_Load(svg.c_str());
    if (!loaded) {
        mErrors.push_back(svg.string() + ": " + IMG_GetError());
        return false;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    // overlay records its own errors, so a message is added only when the conversion gave null. It
    // may also replace s, and SDL_FreeSurface accepts null.
    if (!s || !overlay(artDir, svg, &s)) {
        if (!s) mErrors.push_back(svg.string() + ": " + SDL_GetError());
        SDL_FreeSurface(s);
        return false;
    }
    int rc = isJpeg(out) ? saveJpeg(s, out) : IMG_SavePNG(s, out.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) mErrors.push_back(out.string() + ": " + SDL_GetError());
    return rc == 0;
}

// The overlay sheet beside the SVG, if there is one, drawn over the canvas.
bool PictureBuilder::overlay(const fs::path& artDir, const fs::path& svg, SDL_Surface** canvas) {
    fs::path file = overlayOf(svg);
    std::ifstream in(file, std::ios::binary);
    if (!in) return true;
    std::stringstream text;
    text << in.rdbuf();
    OverlaySheet sheet;
    std::string error;
    // Pictures named in a sheet are looked up from artDir, not from the folder of the SVG.
    OverlayPainter painter(artDir, mStory, mText);
    if (!sheet.parse(text.str(), &error) || !painter.paint(*canvas, sheet, &error)) {
        mErrors.push_back(file.string() + ": " + error);
        return false;
    }
    // Trimming comes last because overlay items may paint in columns the drawing left empty. It
    // can free the canvas and return another one, which is why the caller passes a pointer to its
    // pointer.
    if (sheet.trimHorizontal()) *canvas = trimmedColumns(*canvas);
    return true;
}

// An overlay sheet whose SVG is gone would silently draw nothing: it is an error.
void PictureBuilder::findOrphanSheets(const fs::path& artDir) {
    const std::string suffix = kOverlaySuffix;
    for (auto& e : fs::recursive_directory_iterator(artDir)) {
        std::string name = e.path().filename().string();
        // The size test keeps the subtraction from wrapping around and skips a file named just
        // like the suffix.
        if (!e.is_regular_file() || name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        fs::path svg = e.path().parent_path() / (name.substr(0, name.size() - suffix.size()) + ".svg");
        if (!fs::exists(svg)) mErrors.push_back(e.path().string() + ": no picture " + svg.filename().string() + " beside it");
    }
}

}  // namespace assetgen
