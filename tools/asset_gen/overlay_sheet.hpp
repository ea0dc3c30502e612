// The words and pictures laid over a picture at build time, read from the text file beside its SVG
// ("name.svg" → "name.text.txt"): the rasteriser draws no letters, so every word of a picture is
// set here in the game's own font. The format is described in docs/assets.md.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

enum class Align { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom, Baseline };

struct OverlayItem {
    enum class Kind { Text, Picture };
    Kind kind = Kind::Text;
    int line = 0;           // where the item starts in its file
    std::string text;       // Text: the words; "\n" breaks a line
    std::string textsKey;   // Text: the words of the game's table of texts under this key ("art.news.paper")
    std::string picture;    // Picture: an SVG of the art folder ("icon/tmitter_icon_01.svg")
    float x = 0, y = 0;
    float size = 24;        // Text: pixels per em
    bool bold = false;
    Rgba color{21, 26, 33, 255};
    Align align = Align::Left;
    VAlign valign = VAlign::Middle;
    float width = 0;        // Text: the widest the words may be (smaller type if they are wider); Picture: the box
    float height = 0;       // Picture: the box
    float wrap = 0;         // Text: lines break to stay within this width (0: only at "\n")
    float lineHeight = 0;   // Text: between baselines; 0 is 1.3 × size
    float outline = 0;      // Text: a stroke of this many pixels around the letters
    std::optional<Rgba> mark;  // Text: a short bar under the words, as under the header's titles
    Rgba outlineColor{255, 255, 255, 255};
    float opacity = 1;
};

class OverlaySheet {
public:
    // False with a message naming the line when a line does not read.
    bool parse(const std::string& text, std::string* error);
    const std::vector<OverlayItem>& items() const { return mItems; }
    // "trim=horizontal" before the first item: the finished picture loses its empty columns left
    // and right, so a picture centred by the game centres what it shows (an icon beside a name).
    bool trimHorizontal() const { return mTrimHorizontal; }

    static std::optional<Rgba> colorOf(const std::string& hex);  // "#rgb", "#rrggbb", "#rrggbbaa"
    static std::string unescape(const std::string& text);         // "\n" → line break, "\\" → "\"

private:
    bool apply(const std::string& key, const std::string& value, std::string* why);
    bool applyText(OverlayItem& item, const std::string& key, const std::string& value, std::string* why);
    std::vector<OverlayItem> mItems;
    bool mTrimHorizontal = false;
    int mLine = 0;
};

}  // namespace assetgen
