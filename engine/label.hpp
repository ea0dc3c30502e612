// Text on screen. A bitmap-font label is laid out at the font's authored size (50) and drawn
// scaled by size / 50; its content size is the unscaled size of the text. Any character the
// player can type is shown (the glyphs come from a CJK system font found through fontconfig, and
// a letter it lacks from another installed face: emoji from the colour emoji font, in colour).
// Lines break where Unicode allows (between Chinese characters, not inside a Latin word), except
// inside a hashtag or a mention and before a symbol that ends a word ("開心☆").
// The text stands in the box it was laid out in, from the top of that box down; a content size
// set afterwards (setLabelHeight) changes the box the layout code sees, not where the letters are.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/node.hpp"

namespace eng {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Font;

class Label : public Node {
public:
    Label();
    ~Label() override;
    // fontFile: one of our font description files ("res/font.fnt", "res/font_bold.fnt").
    static std::shared_ptr<Label> createWithBMFont(const std::string& fontFile, const std::string& text);
    // A label at a point size in the system font (bold or regular). Like a bitmap-font label it is
    // laid out at 50 and drawn at scale size / 50, so its content size is unscaled too.
    static std::shared_ptr<Label> createWithSystemFont(const std::string& text, float size, bool bold = false);

    void setString(const std::string& text);  // letter colours stay with their indexes
    const std::string& getString() const { return mText; }
    size_t getStringLength() const;  // in characters; a byte that is no valid UTF-8 counts as one
    bool canDraw(char32_t c) const;  // some installed face has the letter: it is not shown as a box
    bool isBold() const;

    void setMaxLineWidth(float w);  // 0: no limit; in the label's own (unscaled) units
    float getMaxLineWidth() const { return mMaxLineWidth; }
    void setAlignment(TextHAlignment h);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return mHAlign; }
    void setLineHeight(float h);  // distance between baselines, unscaled
    float getLineHeight() const;
    void setDimensions(float w, float h);  // fixed box; 0 means fit the text. A width also wraps

    // Colour of one letter, by character index in the text (spaces and line breaks count). A letter
    // of its own colour is drawn in it as it is, not tinted by the label's colour.
    void setLetterColor(size_t index, Color3B c);
    Color3B getLetterColor(size_t index) const;  // its own colour, else the label's
    void clearLetterColors() { mLetterColors.clear(); }
    // Where letter `index` (in characters) begins on its line, in the label's own units; past the
    // last letter, where the text ends. For a caret between letters.
    float getLetterX(size_t index) const;
    int getLineCount() const { return mLines; }
    std::vector<std::string> getLines() const;  // the text of each laid-out line, without line breaks
    // The text on one line of `width` (unscaled): as it is when it fits, else its longest start
    // that fits with `tail` after it, cut where a line may break (after a word) when atBreak and
    // such a place fits, else after any letter, spaces before the tail left out.
    std::string shortenedToFit(float width, const std::string& tail, bool atBreak) const;

    void setContentSize(Size s) override;  // kept until the text changes again
    void draw(Renderer& r, const Affine& world, uint8_t opacity, Color3B color) override;

    struct Glyph;  // laid-out letter: position, size, picture

private:
    void layout();
    void placeLine(size_t begin, size_t end, float x, float baseline);

    std::string mText;
    std::u32string mCodes;
    std::shared_ptr<Font> mFont;
    float mMaxLineWidth = 0;
    float mLineHeight = 0;  // 0: the font's own
    float mBoxWidth = 0, mBoxHeight = 0;
    TextHAlignment mHAlign = TextHAlignment::Left;
    TextVAlignment mVAlign = TextVAlignment::Top;
    std::vector<std::optional<Color3B>> mLetterColors;  // none: the label's colour
    std::vector<Glyph> mGlyphs;
    std::vector<std::pair<size_t, size_t>> mLineRanges;  // [begin, end) in mCodes
    int mLines = 0;
    int mPendingSince = -1;  // laid out with letters whose face was on its way: engine/packs.hpp's count then
    bool mContentSizeSet = false;  // by setContentSize since the last setString
};
using LabelPtr = std::shared_ptr<Label>;

}  // namespace eng
