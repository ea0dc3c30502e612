// Sections: line breaking · layout · drawing
#include "engine/label.hpp"

#include <linebreak.h>

#include <algorithm>

#include "engine/char_class.hpp"
#include "engine/font.hpp"
#include "engine/packs.hpp"
#include "engine/renderer.hpp"

namespace eng {

// One letter where the layout put it, in the label's unscaled units.
struct Label::Glyph {
    char32_t code;
    size_t index;    // in the text, counted in characters
    float x;         // pen position
    float baseline;  // y of the baseline
};

// ---- line breaking

namespace {

bool isLineEnd(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

bool isSpace(char32_t c) {
    return c == 0x20 || c == 0x09 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x205F || c == 0x3000;
}

struct LineRange {
    size_t begin, end;  // [begin, end) in the text's code points
    float width;
};

// The line-break library aborts on regional indicators and on U+FFFF (its own end mark), both
// of which a player can type. For the break analysis only, a flag becomes an ideograph followed
// by a combining mark (one unit, breakable on either side, as a flag is) and U+FFFF becomes U+FFFD.
std::u32string breakableStandIns(std::u32string codes) {
    bool secondHalf = false;
    for (char32_t& c : codes) {
        bool regional = c >= 0x1F1E6 && c <= 0x1F1FF;
        if (c == 0xFFFF) c = 0xFFFD;
        if (regional) c = secondHalf ? 0x0300 : 0x4E00;
        secondHalf = regional && !secondHalf;
    }
    return codes;
}

// The player's texts are Chinese; "zh" also settles how quotation marks break (an apostrophe
// inside an English word stays inside it all the same).
std::vector<char> breakOpportunities(const std::u32string& text) {
    static const bool ready = (init_linebreak(), true);
    (void)ready;
    static_assert(sizeof(utf32_t) == sizeof(char32_t));
    std::u32string codes = breakableStandIns(text);
    std::vector<char> brks(codes.size());
    set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(codes.data()), codes.size(), "zh", brks.data());
    // The end of the text ends its last paragraph: libunibreak 1.x says so, 6.x leaves it undecided.
    if (!brks.empty()) brks.back() = LINEBREAK_MUSTBREAK;
    return brks;
}

bool isTagSign(char32_t c) { return c == U'#' || c == U'@' || c == U'＃' || c == U'＠'; }

// A letter that continues a hashtag or a mention (an id may hold a hyphen).
bool continuesTag(char32_t sign, char32_t c) {
    bool mention = sign == U'@' || sign == U'＠';
    return continuesWord(c) || (mention && c == U'-');
}

// A hashtag or a mention is never split, and a symbol never starts a line away from the word it
// ends. brks[i] is the opportunity after codes[i].
void keepWordsWhole(const std::u32string& codes, std::vector<char>& brks) {
    for (size_t i = 0; i + 1 < codes.size(); ++i) {
        if (isTagSign(codes[i]))
            for (size_t j = i; j + 1 < codes.size() && continuesTag(codes[i], codes[j + 1]); ++j)
                brks[j] = LINEBREAK_NOBREAK;
        bool afterWord = !isSpace(codes[i]) && !isLineEnd(codes[i]);
        if (afterWord && clingsToWordBefore(codes[i + 1]) && brks[i] == LINEBREAK_ALLOWBREAK)
            brks[i] = LINEBREAK_NOBREAK;
    }
}

// Where a line may break: brks[i] is the opportunity after codes[i].
std::vector<char> lineBreaks(const std::u32string& codes) {
    std::vector<char> brks = breakOpportunities(codes);
    keepWordsWhole(codes, brks);
    return brks;
}

class LineBreaker {
public:
    LineBreaker(const std::u32string& codes, Font& font, float wrapWidth)
        : mCodes(codes), mFont(font), mWrap(wrapWidth) {}

    std::vector<LineRange> run() {
        if (mCodes.empty()) return {};
        mBreaks = lineBreaks(mCodes);
        size_t start = 0;
        for (size_t i = 0; i < mCodes.size(); ++i) {
            if (mBreaks[i] != LINEBREAK_MUSTBREAK) continue;  // set on the last letter
            size_t end = i + 1;
            while (end > start && isLineEnd(mCodes[end - 1])) --end;
            paragraph(start, end);
            start = i + 1;
        }
        // A text that ends in a line break has an empty last line.
        if (isLineEnd(mCodes.back())) mLines.push_back({mCodes.size(), mCodes.size(), 0});
        return std::move(mLines);
    }

private:
    float width(size_t b, size_t e) {
        float w = 0;
        for (size_t i = b; i < e; ++i) w += mFont.advance(mCodes[i]);
        return w;
    }

    // One line between explicit breaks, wrapped at the last break opportunity that fits; a word
    // longer than a whole line is cut where it overflows. Spaces may hang past the edge.
    void paragraph(size_t b, size_t e) {
        if (mWrap <= 0) {
            mLines.push_back({b, e, width(b, e)});
            return;
        }
        while (true) {
            size_t cut = fit(b, e);
            if (cut >= e) {
                mLines.push_back({b, e, width(b, e)});
                return;
            }
            size_t end = cut;
            while (end > b && isSpace(mCodes[end - 1])) --end;
            mLines.push_back({b, end, width(b, end)});
            b = cut;
        }
    }

    // Where the line starting at b must end: e when it all fits, else a position after b.
    size_t fit(size_t b, size_t e) {
        float x = 0;
        size_t lastBreak = e;
        for (size_t i = b; i < e; ++i) {
            float advance = mFont.advance(mCodes[i]);
            if (i > b && !isSpace(mCodes[i]) && x + advance > mWrap + 0.001f)
                return lastBreak != e ? lastBreak + 1 : i;
            x += advance;
            if (mBreaks[i] == LINEBREAK_ALLOWBREAK) lastBreak = i;
        }
        return e;
    }

    const std::u32string& mCodes;
    Font& mFont;
    float mWrap;
    std::vector<char> mBreaks;
    std::vector<LineRange> mLines;
};

float alignmentFactor(TextHAlignment h) {
    return h == TextHAlignment::Center ? 0.5f : h == TextHAlignment::Right ? 1.f : 0.f;
}

}  // namespace

// ---- creation and settings

Label::Label() : mFont(Font::system(false)) { setAnchorPoint({0.5f, 0.5f}); }

Label::~Label() = default;

std::shared_ptr<Label> Label::createWithBMFont(const std::string& fontFile, const std::string& text) {
    auto l = std::make_shared<Label>();
    l->mFont = Font::fromDescriptionFile(fontFile);
    l->setString(text);
    return l;
}

std::shared_ptr<Label> Label::createWithSystemFont(const std::string& text, float size, bool bold) {
    auto l = std::make_shared<Label>();
    l->mFont = Font::system(bold);
    l->setString(text);
    l->setScale(size / l->mFont->size());
    return l;
}

void Label::setString(const std::string& text) {
    mText = text;
    mCodes = decodeUtf8(text);
    mContentSizeSet = false;
    layout();
}

size_t Label::getStringLength() const { return mCodes.size(); }

bool Label::canDraw(char32_t c) const { return mFont->canDraw(c); }
bool Label::isBold() const { return mFont->description().bold; }

void Label::setMaxLineWidth(float w) {
    mMaxLineWidth = std::max(0.f, w);
    layout();
}

void Label::setAlignment(TextHAlignment h) {
    mHAlign = h;
    layout();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    mHAlign = h;
    mVAlign = v;
    layout();
}

void Label::setLineHeight(float h) {
    mLineHeight = std::max(0.f, h);
    layout();
}

float Label::getLineHeight() const { return mLineHeight > 0 ? mLineHeight : mFont->lineHeight(); }

void Label::setDimensions(float w, float h) {
    mBoxWidth = std::max(0.f, w);
    mBoxHeight = std::max(0.f, h);
    layout();
}

void Label::setLetterColor(size_t index, Color3B c) {
    if (index >= mLetterColors.size()) mLetterColors.resize(index + 1);
    mLetterColors[index] = c;
}

Color3B Label::getLetterColor(size_t index) const {
    if (index < mLetterColors.size() && mLetterColors[index]) return *mLetterColors[index];
    return getColor();
}

std::vector<std::string> Label::getLines() const {
    std::vector<std::string> out;
    for (auto [b, e] : mLineRanges) out.push_back(encodeUtf8(std::u32string_view(mCodes).substr(b, e - b)));
    return out;
}

std::string Label::shortenedToFit(float width, const std::string& tail, bool atBreak) const {
    auto advance = [&](std::u32string_view codes) {
        float w = 0;
        for (char32_t c : codes) w += mFont->advance(c);
        return w;
    };
    if (advance(mCodes) <= width + 0.001f) return mText;
    float room = width - advance(decodeUtf8(tail));
    std::vector<char> brks = lineBreaks(mCodes);
    size_t letters = 0, atWord = 0;  // the longest start that fits, and the longest ending at a break
    for (float x = 0; letters < mCodes.size(); ++letters) {
        x += mFont->advance(mCodes[letters]);
        if (x > room + 0.001f) break;
        if (brks[letters] != LINEBREAK_NOBREAK) atWord = letters + 1;
    }
    size_t keep = atBreak && atWord > 0 ? atWord : letters;
    while (keep > 0 && (isSpace(mCodes[keep - 1]) || isLineEnd(mCodes[keep - 1]))) --keep;
    return encodeUtf8(std::u32string_view(mCodes).substr(0, keep)) + tail;
}

void Label::setContentSize(Size s) {
    Node::setContentSize(s);
    mContentSizeSet = true;
}

// ---- layout

void Label::layout() {
    mGlyphs.clear();
    mLineRanges.clear();
    auto lines = LineBreaker(mCodes, *mFont, mMaxLineWidth > 0 ? mMaxLineWidth : mBoxWidth).run();
    mLines = int(lines.size());
    float widest = 0;
    for (auto& l : lines) widest = std::max(widest, l.width);
    float lineHeight = getLineHeight();
    float boxW = mBoxWidth > 0 ? mBoxWidth : widest;
    float textH = lineHeight * float(mLines);
    float boxH = mBoxHeight > 0 ? mBoxHeight : textH;
    float top = mVAlign == TextVAlignment::Top ? boxH : mVAlign == TextVAlignment::Center ? (boxH + textH) / 2 : textH;
    // A line taller or shorter than the font's own keeps the letters in its middle.
    float base = mFont->base() + (lineHeight - mFont->lineHeight()) / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        mLineRanges.emplace_back(lines[i].begin, lines[i].end);
        float x = (boxW - lines[i].width) * alignmentFactor(mHAlign);
        placeLine(lines[i].begin, lines[i].end, x, top - float(i) * lineHeight - base);
    }
    if (!mContentSizeSet) Node::setContentSize({boxW, boxH});
    bool pending = std::any_of(mCodes.begin(), mCodes.end(), [&](char32_t c) { return mFont->isPending(c); });
    mPendingSince = pending ? packs::arrivals() : -1;
}

float Label::getLetterX(size_t index) const {
    for (const Glyph& g : mGlyphs)
        if (g.index >= index) return g.x;
    return mGlyphs.empty() ? 0 : mGlyphs.back().x + mFont->advance(mGlyphs.back().code);
}

void Label::placeLine(size_t begin, size_t end, float x, float baseline) {
    for (size_t i = begin; i < end; ++i) {
        mGlyphs.push_back({mCodes[i], i, x, baseline});
        x += mFont->advance(mCodes[i]);
    }
}

// ---- drawing

void Label::draw(Renderer& r, const Affine& world, uint8_t opacity, Color3B color) {
    // The letters that waited for their face are laid out again with it once it has come.
    if (mPendingSince >= 0 && mPendingSince != packs::arrivals()) layout();
    for (const Glyph& g : mGlyphs) {
        const Font::Glyph& picture = mFont->glyph(g.code);
        if (!picture.pictured) continue;
        const Rect& src = picture.place.rect;
        float h = src.size.height;
        Affine at = world * Affine{1, 0, 0, 1, g.x + picture.left, g.baseline + picture.top - h};
        Color3B c = g.index < mLetterColors.size() && mLetterColors[g.index] ? *mLetterColors[g.index] : color;
        if (picture.coloured) c = {255, 255, 255};  // an emoji keeps its own colours
        // The letters of one page follow each other: the renderer sends them in one call.
        r.drawTexture(mFont->pageOf(picture), src, src.size, at, {c.r, c.g, c.b, opacity});
    }
}

}  // namespace eng
