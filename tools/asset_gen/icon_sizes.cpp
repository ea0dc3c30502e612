/*
 * Draws one SVG anew at each wanted size and saves it as a PNG. The two public functions only
 * build the paths; drawOne does the work, and the first failure ends the run, leaving the files
 * already written.
 */
#include "tools/asset_gen/icon_sizes.hpp"

#include <SDL.h>
#include <SDL_image.h>

namespace assetgen {

namespace {

bool drawOne(const std::filesystem::path& svg, int size, const std::filesystem::path& out, std::string* error) {
    SDL_RWops* in = SDL_RWFromFile(svg.c_str(), "rb");
    SDL_Surface* s = in ? IMG_LoadSizedSVG_RW(in, size, size) : nullptr;
    if (in) SDL_RWclose(in);
    // A surface of another size is refused too, since the path names the size.
    if (!s || s->w != size || s->h != size) {
        *error = svg.string() + ": cannot draw at " + std::to_string(size) + " px: " + SDL_GetError();
        if (s) SDL_FreeSurface(s);
        return false;
    }
    // A failure here is not reported at once: without the folder, IMG_SavePNG fails and gives the
    // error.
    std::error_code ec;
    std::filesystem::create_directories(out.parent_path(), ec);
    int rc = IMG_SavePNG(s, out.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) *error = out.string() + ": " + SDL_GetError();
    return rc == 0;
}

}  // namespace

bool drawIconSizes(const std::filesystem::path& svg, const std::filesystem::path& outDir, const std::string& name,
                   std::string* error) {
    for (int size : kIconSizes) {
        std::string dir = std::to_string(size) + "x" + std::to_string(size);
        if (!drawOne(svg, size, outDir / dir / "apps" / (name + ".png"), error)) return false;
    }
    return true;
}

bool drawWebIcons(const std::filesystem::path& svg, const std::filesystem::path& outDir, std::string* error) {
    for (int size : kWebIconSizes) {
        if (!drawOne(svg, size, outDir / ("icon-" + std::to_string(size) + ".png"), error)) return false;
    }
    return true;
}

}  // namespace assetgen
