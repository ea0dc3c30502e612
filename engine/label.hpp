// Text on screen. A bitmap-font label is laid out at the font's authored size (50) and drawn
// scaled by size / 50; its content size is the unscaled size of the text. Any character the
// player can type is shown (the glyphs come from a CJK system font found through fontconfig).
// Lines break where Unicode allows (between Chinese characters, not inside a Latin word).
#pragma once
#include <memory>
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
    // A label drawn directly at a point size with the system font (bold or regular).
    static std::shared_ptr<Label> createWithSystemFont(const std::string& text, float size, bool bold = false);

    void setString(const std::string& text);
    const std::string& getString() const { return mText; }
    size_t getStringLength() const;  // in characters

    void setMaxLineWidth(float w);  // 0: no limit; in the label's own (unscaled) units
    float getMaxLineWidth() const { return mMaxLineWidth; }
    void setAlignment(TextHAlignment h);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return mHAlign; }
    void setLineHeight(float h);  // distance between baselines, unscaled
    float getLineHeight() const;
    void setDimensions(float w, float h);  // fixed box; 0 means fit the text

    // Colour of one letter, by character index in the text (spaces and line breaks count).
    void setLetterColor(size_t index, Color3B c);
    Color3B getLetterColor(size_t index) const;
    int getLineCount() const;

    void setContentSize(Size s) override;  // kept until the text changes again
    void draw(Renderer& r, const Affine& world, uint8_t opacity, Color3B color) override;

    struct Glyph;  // laid-out letter: position, size, picture

private:
    void layout();

    std::string mText;
    std::shared_ptr<Font> mFont;
    float mMaxLineWidth = 0;
    float mLineHeight = 0;  // 0: the font's own
    float mBoxWidth = 0, mBoxHeight = 0;
    TextHAlignment mHAlign = TextHAlignment::Left;
    TextVAlignment mVAlign = TextVAlignment::Top;
    std::vector<Color3B> mLetterColors;  // white means "the label's colour"
    std::vector<Glyph> mGlyphs;
    int mLines = 0;
    bool mLayoutDirty = true;
};
using LabelPtr = std::shared_ptr<Label>;

}  // namespace eng
