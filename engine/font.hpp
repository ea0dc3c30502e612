// Fonts for labels. A font description file of ours names a system font family and the metrics
// the text is laid out with; the glyphs come from that family, found through fontconfig, drawn
// once per letter in white and tinted when drawn. The pictures of a font's letters share a few
// big textures (one set for the white letters, one for those in colour), so that a label, or a
// screen of labels, draws in one call. Everything here runs on the main thread.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/geometry.hpp"
#include "engine/texture.hpp"

typedef struct _TTF_Font TTF_Font;
struct SDL_Renderer;

namespace eng {

// The code points of a UTF-8 text; a byte that starts no valid sequence stands for U+FFFD.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view codes);
bool isValidUtf8(std::string_view text);

// A face installed on the system, as fontconfig knows it.
struct FaceFile {
    std::string path;
    int index = 0;         // the face inside a collection (.ttc)
    double pixelSize = 0;  // a face of pictures at one size (the colour emoji): that size; 0 scalable
    bool pending = false;  // shipped, but its file has not arrived yet (engine/packs.hpp): asked for
};
// The face of exactly that family and weight; none when no such family is installed. The game,
// the asset builder and the resource check all look faces up here, so they draw the same letters.
std::optional<FaceFile> findFamily(const std::string& family, bool bold);
// An installed face that has the letter, for a letter a font's own face (of that weight) lacks:
// the colour emoji face for emoji, else the best that fontconfig knows. None when no face has
// it. Looked up once per letter, or again once a pending face has arrived.
std::optional<FaceFile> findFaceWith(char32_t c, bool bold);
// A text box of that weight opened: the faces a player's typing may need, fetched where they
// are not there yet (the page's typing set); nothing to do on the desktop.
void fetchTypingFaces(bool bold);

// A font description file holds "key=value" lines:
//   family=Noto Sans CJK TC   weight=regular|bold   size=50   line_height=60   base=49
// (base, the distance from the top of a line down to its baseline, may be left out).
struct FontDescription {
    std::string family = "Noto Sans CJK TC";
    bool bold = false;
    float size = 50;        // points the glyphs are drawn at: the authored size
    float lineHeight = 60;  // distance between baselines
    float base = 49;        // puts the ideographs in the middle of the 60-point line

    // None when the family is missing or a number does not read as a positive value.
    static std::optional<FontDescription> parse(const std::string& text);
    bool operator==(const FontDescription&) const = default;
};

class Font {
public:
    struct Glyph {
        float advance = 0;
        bool drawable = false;  // spaces, line breaks and invisible marks have no picture
        bool boxed = false;     // no installed face has the letter: the empty box stands for it
        bool pending = false;   // boxed until the face that has it arrives, then looked up again
        bool rendered = false;  // the picture has been asked for
        bool coloured = false;  // the picture has colours of its own (an emoji): drawn untinted
        size_t face = 0;        // which of the font's faces draws it
        bool pictured = false;  // the picture is on a page of the font's atlas (white or coloured)
        TextureAtlas::Place place;
        float left = 0;         // the picture's left edge, from the pen position
        float top = 0;          // the picture's top edge, above the baseline
    };

    // The font of a description file read through the search path, cached by file name. A missing
    // or broken description gives the regular system font (with one log line).
    static std::shared_ptr<Font> fromDescriptionFile(const std::string& file);
    static std::shared_ptr<Font> system(bool bold);  // the game's own family at the authored size
    // Pictures belong to one renderer: drop them all before that renderer is destroyed.
    static void purgeTextures();
    // Also closes every face (before TTF_Quit); a font used again afterwards opens itself anew.
    static void shutdown();

    explicit Font(FontDescription d) : mDesc(std::move(d)) {}
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontDescription& description() const { return mDesc; }
    float size() const { return mDesc.size; }
    float lineHeight() const { return mDesc.lineHeight; }
    float base() const { return mDesc.base; }
    bool isOpen();                                      // a face was found and opened
    const std::string& facePath() const { return mPath; }  // empty until opened

    float advance(char32_t c) { return metrics(c).advance; }  // needs no renderer
    // With its own face or another (or one on its way).
    bool canDraw(char32_t c) { return !metrics(c).boxed || metrics(c).pending; }
    bool isPending(char32_t c) { return metrics(c).pending; }
    const Glyph& glyph(char32_t c);  // with its picture when a renderer exists
    // The page a glyph's picture is on (white on transparent, or in colour).
    const Texture& pageOf(const Glyph& g) const {
        return *(g.coloured ? mColours : mLetters).page(g.place.page);
    }

private:
    // One face at the font's size; a face of pictures at one size is scaled to it.
    struct Face {
        FaceFile file;
        TTF_Font* ttf = nullptr;
        float scale = 1;
        int ascent = 0, height = 0;
    };

    bool open();
    void close();
    void dropTextures();
    Glyph& metrics(char32_t c);
    std::optional<size_t> faceFor(char32_t c, bool* pending);
    void forgetPending();
    std::optional<size_t> openFace(const FaceFile& file);
    void render(char32_t c, Glyph& g);

    FontDescription mDesc;
    std::vector<Face> mFaces;  // the font's own first, then those that lent it letters
    bool mOpenTried = false;
    std::string mPath;
    std::unordered_map<char32_t, Glyph> mGlyphs;
    int mPendingGlyphs = 0;
    int mArrivalsSeen = 0;  // engine/packs.hpp: the faces looked up since
    TextureAtlas mLetters, mColours;
    SDL_Renderer* mTextureOwner = nullptr;  // the renderer the pictures were made for
};
using FontPtr = std::shared_ptr<Font>;

}  // namespace eng
