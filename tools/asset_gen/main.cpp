// asset_gen RES_DIR OUT_DIR: draws the game's pictures from res/art/**/*.svg (with the words of
// their overlay sheets set in the game's font) and synthesises its music and effects from
// res/sound/tracks.txt, into OUT_DIR/res, a folder the game searches like its own res folder.
// Run by the build; fails the build on any broken source.
//   asset_gen --icons SVG OUT_DIR NAME: the desktop's icons of the game (icon_sizes.hpp).
//   asset_gen --web-icons SVG OUT_DIR: the page's icons (icon_sizes.hpp).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/asset_gen/icon_sizes.hpp"
#include "tools/asset_gen/picture_builder.hpp"
#include "tools/asset_gen/sound_builder.hpp"
#include "tools/asset_gen/story_texts.hpp"

namespace fs = std::filesystem;

namespace {

void report(const std::vector<std::string>& errors) {
    for (auto& e : errors) std::fprintf(stderr, "asset_gen: %s\n", e.c_str());
}

// The families the game's label fonts name, so that pictures and labels share one type.
void useGameFonts(const fs::path& res, assetgen::TextPainter& text) {
    const std::pair<const char*, bool> files[] = {{"font.fnt", false}, {"font_bold.fnt", true}};
    for (auto& [name, bold] : files) {
        std::ifstream in(res / name);
        std::stringstream content;
        content << in.rdbuf();
        std::string family;
        if (assetgen::TextPainter::familyOf(content.str(), &family)) text.setFamily(bold, family);
    }
}

}  // namespace

int icons(const fs::path& svg, const fs::path& outDir, const std::string& name) {
    std::string error;
    if (assetgen::drawIconSizes(svg, outDir, name, &error)) return 0;
    std::fprintf(stderr, "asset_gen: %s\n", error.c_str());
    return 1;
}

int webIcons(const fs::path& svg, const fs::path& outDir) {
    std::string error;
    if (assetgen::drawWebIcons(svg, outDir, &error)) return 0;
    std::fprintf(stderr, "asset_gen: %s\n", error.c_str());
    return 1;
}

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--icons") return icons(argv[2], argv[3], argv[4]);
    if (argc == 4 && std::string(argv[1]) == "--web-icons") return webIcons(argv[2], argv[3]);
    if (argc != 3) {
        std::fprintf(stderr, "usage: asset_gen RES_DIR OUT_DIR\n");
        return 2;
    }
    fs::path res = argv[1], out = fs::path(argv[2]) / "res";
    // The game's own words; a follower's name or any other word of the story is never drawn into a
    // picture here, since a story of one's own would not change it: the game lays those at run time.
    assetgen::StoryTexts texts;
    std::string textsError;
    bool textsRead = texts.load(res / "texts" / "zh-Hant.plist", &textsError);
    assetgen::PictureBuilder pictures;
    if (textsRead) pictures.setStory(&texts);
    else std::fprintf(stderr, "asset_gen: %s (pictures cannot take the game's words)\n", textsError.c_str());
    useGameFonts(res, pictures.text());
    bool ok = pictures.build(res / "art", out);
    report(pictures.errors());
    assetgen::SoundBuilder sounds;
    ok = sounds.build(res / "sound" / "tracks.txt", out) && ok;
    report(sounds.errors());
    std::printf("asset_gen: %d pictures, %d sounds in %s\n", pictures.count(), sounds.count(), out.c_str());
    return ok ? 0 : 1;
}
