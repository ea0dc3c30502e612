// The desktop's icons of the game: one SVG drawn at each size of the hicolor icon theme, into
// OUT_DIR/<N>x<N>/apps/<name>.png, the layout the theme is installed in.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// False with *error on the first size that cannot be drawn or written.
bool drawIconSizes(const std::filesystem::path& svg, const std::filesystem::path& outDir, const std::string& name,
                   std::string* error);

// The page's icons, for its manifest and the phones' home screens: OUT_DIR/icon-<N>.png.
inline constexpr int kWebIconSizes[] = {180, 192, 512};
bool drawWebIcons(const std::filesystem::path& svg, const std::filesystem::path& outDir, std::string* error);

}  // namespace assetgen
