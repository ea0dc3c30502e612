#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/file_utils.hpp"
#include "engine/font.hpp"
#include "engine/label.hpp"
#include "tests/support/headless_video.hpp"

using eng::Label;
using eng::LabelPtr;

namespace {

class LabelTest : public tmtest::HeadlessVideoTest {
protected:
    void SetUp() override {
        HeadlessVideoTest::SetUp();
        auto root = std::filesystem::path(TM_FIXTURES).parent_path().parent_path();
        eng::FileUtils::get().addSearchPath(root.string());
        eng::FileUtils::get().addSearchPath(TM_FIXTURES);
    }
    void TearDown() override { eng::FileUtils::get().clearSearchPaths(); }

    static LabelPtr label(const std::string& text) { return Label::createWithBMFont("res/font.fnt", text); }
    static float widthOf(const std::string& text) { return label(text)->getContentSize().width; }
};

// What the game does for a body text at size 22: scale 0.44, then setLabelHeight(label, 22).
TEST_F(LabelTest, ContentSizeIsUnscaledAndAnExplicitSizeLastsUntilTheTextChanges) {
    auto l = label("你好");
    l->setScale(0.44f);
    eng::Size s = l->getContentSize();
    EXPECT_FLOAT_EQ(s.height, 60);
    EXPECT_GT(s.width, 0);
    EXPECT_FLOAT_EQ(s.width, 2 * widthOf("你"));

    l->setContentSize({s.width, s.height * 0.44f});
    l->setMaxLineWidth(520 / 0.44f);
    l->setLineHeight(60);
    l->setAlignment(eng::TextHAlignment::Left);
    EXPECT_FLOAT_EQ(l->getContentSize().width, s.width);
    EXPECT_FLOAT_EQ(l->getContentSize().height, 26.4f);

    l->setString("你好\n世界");
    EXPECT_FLOAT_EQ(l->getContentSize().height, 120);
}

TEST_F(LabelTest, SystemFontLabelIsLaidOutAtFiftyAndScaled) {
    auto l = Label::createWithSystemFont("你好 Tmitter", 22);
    EXPECT_FLOAT_EQ(l->getScale(), 0.44f);
    EXPECT_EQ(l->getContentSize(), label("你好 Tmitter")->getContentSize());
}

TEST_F(LabelTest, LinesBreakWhereUnicodeAllows) {
    struct Row {
        std::string text;
        std::string fits;  // the wrap width is the width of this text, plus a little; empty: no limit
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"你好世界你好", "你好", {"你好", "世界", "你好"}},
        {"你好，世界", "你好", {"你", "好，", "世界"}},  // a comma never starts a line
        {"日本語です", "日本", {"日本", "語で", "す"}},
        {"hello world", "hello wor", {"hello", "world"}},
        {"hello world", "hello world", {"hello world"}},
        {"mmmmmmmmmm", "mmmm", {"mmmm", "mmmm", "mm"}},  // longer than a line: cut where it overflows
        // Latin words break at spaces, never inside; a hyphen breaks after itself.
        {"Set it on fire", "Set it on f", {"Set it on", "fire"}},
        {"a well-known baker", "a well-kn", {"a well-", "known", "baker"}},
        {"well-known", "well-know", {"well-", "known"}},
        {"pay -10 now", "pay -1", {"pay", "-10", "now"}},  // a minus sign stays with its number
        {"Hi aaaaaaaaaa b", "aaaa", {"Hi", "aaaa", "aaaa", "aa b"}},  // a long word starts its own line
        {"don’t stop", "don’t s", {"don’t", "stop"}},  // an apostrophe is inside the word in English
        {"Hey! Okay?", "Hey! O", {"Hey!", "Okay?"}},
        {"I said \"nobody asked\"", "I said \"no", {"I said", "\"nobody", "asked\""}},
        {"baked a cake...", "baked a cake", {"baked a", "cake..."}},  // the dots stay with the word
        // Mixed: Chinese letters break between them, Latin words stay whole.
        {"好 hello world", "好 hello wo", {"好 hello", "world"}},
        {"你好hello世界", "你好hel", {"你好", "hello世", "界"}},
        {"so good 😀😀", "so good 😀", {"so good 😀", "😀"}},  // emoji break between them too
        {"@homu_homu 你好", "@homu_homu 你", {"@homu_homu 你", "好"}},
        {"謝謝大家 #感恩", "謝謝大家 #", {"謝謝大家", "#感恩"}},  // a hashtag stays whole
        {"謝謝大家＃感恩", "謝謝大家＃感", {"謝謝大家", "＃感恩"}},
        {"好 @homu-homu", "@homu-homu", {"好", "@homu-homu"}},  // so does a mention
        {"#感恩感 好", "#感", {"#感", "恩", "感", "好"}},  // longer than a line: cut where it overflows
        {"今天好開心☆", "今天好開心", {"今天好開", "心☆"}},  // a star stays with the word it ends
        {"好 ♪ 好", "好 ♪", {"好 ♪", "好"}},
        {"你好😀", "你好", {"你好", "😀"}},  // an emoji stands alone, like an ideograph
        {"a\nb", "", {"a", "b"}},
        {"a\r\nb", "", {"a", "b"}},
        {"a\n", "", {"a", ""}},
        // The last paragraph ends with the text, whatever the break library says of its last letter.
        {"x", "", {"x"}},
        {"a\nbc", "", {"a", "bc"}},
        {"你好\n世界你好", "你好", {"你好", "世界", "你好"}},
        {"", "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        auto l = label(row.text);
        float wrap = row.fits.empty() ? 0 : widthOf(row.fits) + 1;
        l->setMaxLineWidth(wrap);
        EXPECT_EQ(l->getLines(), row.lines);
        EXPECT_EQ(l->getLineCount(), int(row.lines.size()));
        EXPECT_FLOAT_EQ(l->getContentSize().height, 60.f * float(row.lines.size()));
        if (wrap > 0) {
            EXPECT_LE(l->getContentSize().width, wrap);
        }
        if (row.text.empty()) {
            EXPECT_EQ(l->getContentSize().width, 0);
        }
    }
}

TEST_F(LabelTest, ShortenedToFitCutsAfterAWordWhereOneFits) {
    struct Row {
        std::string text;
        std::string fits;  // the width is the width of this text, plus a little
        bool atBreak;
        std::string shown;
    };
    const Row rows[] = {
        {"Set it on fire", "Set it on fire", true, "Set it on fire"},  // it fits as it is
        {"Set it on fire...! Okay", "Set it on fire...! O...", true, "Set it on fire...!..."},
        {"Set it on fire", "Set it o...", true, "Set it..."},
        {"Set it on fire", "Set it o...", false, "Set it o..."},
        {"a well-known baker", "a well-kno...", true, "a well-..."},
        {"Supercalifragilistic", "Supercal...", true, "Supercal..."},  // no word fits: any letter
        {"Can We All Calm Down", "Can We All C…", false, "Can We All C…"},
        {"Can We All Calm Down", "Can We All …", false, "Can We All…"},  // no space before the tail
        {"你好世界你好", "你好世…", true, "你好世…"},
        {"你好", "", true, "…"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text + " in " + row.fits);
        std::string tail = row.shown.size() >= 3 && row.shown.compare(row.shown.size() - 3, 3, "...") == 0 ? "..." : "…";
        auto l = label(row.text);
        EXPECT_EQ(l->shortenedToFit(widthOf(row.fits) + 0.5f, tail, row.atBreak), row.shown);
        EXPECT_EQ(l->getString(), row.text);
    }
}

TEST_F(LabelTest, LettersAreCountedInCharacters) {
    const std::pair<std::string, size_t> rows[] = {
        {"abc", 3}, {"你好", 2}, {"😀a", 2}, {"a\r\nb", 4}, {"", 0},
        {"\xff" "a", 2},          // a stray byte is one letter
        {"\xe4\xbd" "a", 3},      // so is each byte of a cut-off sequence
        {"\xed\xa0\x80", 3},      // an encoded surrogate is no letter
    };
    for (const auto& [text, count] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(label(text)->getStringLength(), count);
    }
}

TEST_F(LabelTest, BrokenTextIsDrawnWithoutCrashing) {
    auto l = label("a\xff\xfe中\xe4\xbd\n😀\xf4\x90\x80\x80");
    l->setMaxLineWidth(60);
    for (size_t i = 0; i < 20; ++i) l->setLetterColor(i, {255, 0, 0});
    l->setPosition(320, 568);
    EXPECT_EQ(l->getStringLength(), 12u);
    EXPECT_GT(l->getContentSize().width, 0);
    video().draw(*l);
}

TEST_F(LabelTest, MissingOrBrokenDescriptionFallsBackToTheRegularFont) {
    auto regular = label("你好 Tmitter")->getContentSize();
    for (const char* file : {"label/broken.fnt", "res/no_such_font.fnt", "label/unknown_family.fnt"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(Label::createWithBMFont(file, "你好 Tmitter")->getContentSize(), regular);
    }
}

TEST_F(LabelTest, DescriptionsFindTheirWeightThroughFontconfig) {
    for (auto [file, face] : {std::pair{"res/font.fnt", "NotoSansCJK-Regular"}, {"res/font_bold.fnt", "NotoSansCJK-Bold"}}) {
        SCOPED_TRACE(file);
        auto font = eng::Font::fromDescriptionFile(file);
        ASSERT_TRUE(font->isOpen());
        EXPECT_NE(font->facePath().find(face), std::string::npos) << font->facePath();
        EXPECT_FLOAT_EQ(font->lineHeight(), 60);
    }
}

// A letter the font lacks comes from another installed face: emoji from the colour emoji face,
// in their own colours whatever the label's; other scripts tinted as any letter. Only what no face
// has is the empty box.
TEST_F(LabelTest, LettersTheFontLacksComeFromAnotherFaceEmojiInColour) {
    const struct {
        const char* text;
        bool coloured;
    } rows[] = {
        {"😀", true}, {"🔥", true}, {"👍🏽", true}, {"🇯🇵", true}, {"é", false}, {"\u05D0\u10D0", false},
    };
    auto chroma = [](uint32_t p) {
        int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        return std::max({r, g, b}) - std::min({r, g, b});
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        auto l = label(row.text);
        l->setColor({0, 0, 0});
        l->setPosition(320, 568);
        for (char32_t c : eng::decodeUtf8(row.text)) EXPECT_TRUE(l->canDraw(c)) << unsigned(c);
        EXPECT_GT(l->getContentSize().width, 0.4f * widthOf("你")) << "it takes the room of a letter";
        auto frame = video().draw(*l);
        bool ink = std::any_of(frame.begin(), frame.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0xFFFFFF; });
        bool coloured = std::any_of(frame.begin(), frame.end(), [&](uint32_t p) { return chroma(p) > 80; });
        EXPECT_TRUE(ink);
        EXPECT_EQ(coloured, row.coloured);
    }
    EXPECT_FALSE(label("")->canDraw(U'\U00010600')) << "Linear A: no installed face has it";
}

// Ink columns [first, last] of the screen rows from top to bottom (inclusive), on white.
std::pair<int, int> inkColumns(const std::vector<uint32_t>& frame, int top, int bottom) {
    int first = 640, last = -1;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < 640; ++x)
            if ((frame[size_t(y) * 640 + size_t(x)] & 0xFF) < 128) first = std::min(first, x), last = std::max(last, x);
    return {first, last};
}

// Each line is aligned inside the widest one, which is the label's width.
TEST_F(LabelTest, LinesAlignInsideTheLabel) {
    // The point that far across the line lies at the same x on both lines.
    const std::pair<eng::TextHAlignment, float> rows[] = {
        {eng::TextHAlignment::Left, 0.f}, {eng::TextHAlignment::Center, 0.5f}, {eng::TextHAlignment::Right, 1.f}};
    for (auto [align, across] : rows) {
        SCOPED_TRACE(across);
        auto l = label("一\n一一一");
        l->setColor(eng::Color3B::black());
        l->setMaxLineWidth(600);
        l->setAlignment(align);
        l->setPosition(320, 568);  // two lines of 60: screen rows 508-567 and 568-627
        auto frame = video().draw(*l);
        auto [a0, a1] = inkColumns(frame, 508, 567);
        auto [b0, b1] = inkColumns(frame, 568, 627);
        ASSERT_LT(a0, a1);
        ASSERT_LT(b0, b1);
        EXPECT_NEAR(a0 + float(a1 - a0) * across, b0 + float(b1 - b0) * across, 1.5f);
        EXPECT_NEAR(b0 + b1, 640, 4);  // the label is centred on its position
    }
}

// A letter of its own colour is drawn in it; the others take the label's colour.
TEST_F(LabelTest, LetterColoursAreDrawnPerLetterAndRepeatExactly) {
    auto l = label("中中");
    l->setColor({0, 0, 255});
    l->setLetterColor(1, {255, 0, 0});
    l->setPosition(320, 568);
    auto frame = video().draw(*l);
    int red[2] = {0, 0}, blue[2] = {0, 0};  // left and right of the label's middle
    for (size_t i = 0; i < frame.size(); ++i) {
        uint32_t p = frame[i];
        int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        int side = int(i % 640) < 320 ? 0 : 1;
        if (r > 200 && g < 60 && b < 60) ++red[side];
        if (b > 200 && r < 60 && g < 60) ++blue[side];
    }
    EXPECT_GT(blue[0], 50);
    EXPECT_EQ(red[0], 0);
    EXPECT_GT(red[1], 50);
    EXPECT_EQ(blue[1], 0);
    EXPECT_EQ(video().draw(*l), frame);
}

}  // namespace
