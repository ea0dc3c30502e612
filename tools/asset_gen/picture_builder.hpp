// Draws every SVG under the art folder into the picture the game loads: "art/a/b.svg" becomes
// "a/b.png" in the output, and "art/line.jpg.svg" becomes "line.jpg" (JPEG has no transparency,
// so those are laid on white).
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

class PictureBuilder {
public:
    // False when any picture could not be drawn or written; every failure is in errors().
    bool build(const std::filesystem::path& artDir, const std::filesystem::path& outDir);
    int count() const { return mCount; }
    const std::vector<std::string>& errors() const { return mErrors; }

    static std::filesystem::path outputName(const std::filesystem::path& relativeSvg);

private:
    bool draw(const std::filesystem::path& svg, const std::filesystem::path& out);
    std::vector<std::string> mErrors;
    int mCount = 0;
};

}  // namespace assetgen
