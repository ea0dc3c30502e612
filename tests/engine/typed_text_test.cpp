// What a player, an input method or a paste can put into a one-line box: bytes that are not
// UTF-8, control characters, line breaks, bidi controls and marks, zero-width characters, emoji of several code points, very long
// text. Whichever way it comes in, the box keeps only what is safe to store and show, and its
// limit counts the characters the player sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.hpp"
#include "engine/label.hpp"
#include "engine/typed_text.hpp"
#include "engine/ui_text_field.hpp"
#include "support/headless_video.hpp"

using namespace eng;

namespace {

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

struct Case {
    const char* what;
    int maxLength;
    std::vector<std::string> typed;  // pieces as the input method commits them
    std::string kept;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> rows = {
        {"stray bytes, one mark for a run", 0, {"a\xff\xfe\x80z"}, "a\uFFFDz"},
        {"a sequence cut short", 0, {"炎\xe4\xb8", "x"}, "炎\uFFFDx"},
        {"an overlong slash and a surrogate", 0, {"\xc0\xaf-\xed\xa0\x80"}, "\uFFFD-\uFFFD"},
        {"controls, tab, newlines, DEL, C1", 0, {"a\tb\nc\r\x01\x1b[2J\x7f\xc2\x85\xc2\x9b" "d"}, "abc[2Jd"},
        {"line and paragraph separators", 0, {"x\u2028y\u2029"}, "xy"},
        {"bidi overrides, embeddings, isolates", 0, {"\u202Eevil\u202C \u2067\u2066iso\u2069 \u202A\u202B\u202Dz"},
         "evil iso z"},
        {"bidi marks go", 0, {"\u200F\u05E9\u05DC\u05D5\u05DD\u200E\u061C"}, "\u05E9\u05DC\u05D5\u05DD"},
        {"zero-width characters go, joiners stay", 0,
         {"\u200B炎\u2060\uFEFF上\u00AD\u180E\u2064", "\u200C\u200D"}, "炎上\u200C\u200D"},
        {"a letter no installed face draws", 0, {"a\U00010600b"}, "ab"},
        {"seven zero-width spaces leave nothing", 7, {"\u200B\u200B\u200B\u200B\u200B\u200B\u200B"}, ""},
        {"a family emoji is one", 2, {"👨‍👩‍👧‍👦x", "y"}, "👨‍👩‍👧‍👦x"},
        {"a flag is one, even typed in halves", 1, {"\U0001F1EF", "\U0001F1F5", "\U0001F1F9\U0001F1FC"}, "🇯🇵"},
        {"skin tone, combining accent, voicing mark", 3, {"👍🏽e\u0301か\u3099x"}, "👍🏽e\u0301か\u3099"},
        {"keycap and tag sequence", 2, {"1\uFE0F\u20E3", "🏴\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F", "!"},
         "1\uFE0F\u20E3🏴\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"},
        {"very long text into a name", 7, {repeated("炎上", 50000)}, "炎上炎上炎上炎"},
        {"very long text without a limit", 0, {repeated("ab\n", 20000)}, repeated("ab", 20000)},
    };
    return rows;
}

class TypedText : public tmtest::HeadlessVideoTest {
protected:
    void SetUp() override {
        HeadlessVideoTest::SetUp();
        Director::get().setRenderer(&video().renderer());
        scene = Scene::create();
        Director::get().runWithScene(scene);
        field = makeField();
        scene->addChild(field);
    }
    void TearDown() override { Director::destroy(); }

    static TextFieldPtr makeField() {
        auto f = TextField::create({400, 56});
        f->setPosition(320, 500);
        f->setTextColor({30, 30, 30});
        return f;
    }

    ScenePtr scene;
    TextFieldPtr field;
};

}  // namespace

TEST_F(TypedText, EveryWayInKeepsOnlyWhatIsSafeAndCountsCharactersAsSeen) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.what);
        std::string all;
        for (const auto& piece : c.typed) all += piece;

        field->setMaxLength(c.maxLength);
        field->setText("");
        field->attachWithIME();
        for (const auto& piece : c.typed) TextField::onTextInput(piece.c_str());
        EXPECT_EQ(field->getText(), c.kept) << "typed";
        EXPECT_EQ(field->getLabel()->getString(), c.kept);
        field->detachWithIME();

        field->typeAndReturn(all);
        EXPECT_EQ(field->getText(), c.kept) << "typed by a script";
        field->setText(all);
        EXPECT_EQ(field->getText(), c.kept) << "set";
    }
}

TEST(TypedTextShown, ATextOfBlanksAndJoiningMarksShowsNothing) {
    const std::pair<const char*, bool> rows[] = {
        {"", false},
        {"   \u3000\u00A0\u2003", false},
        {"\u3164\u115F\u2800\uFFA0", false},            // Hangul fillers and the blank braille pattern
        {"\u200D\u200C\uFE0F\U000E0067\u034F", false},  // joiners, a variation selector, a tag
        {"\u200B\u200E", false},                          // what cleaning drops shows nothing either
        {" . ", true},
        {"\u3000炎", true},
        {"\u200D👍", true},
        {"e\u0301", true},
    };
    for (const auto& [text, visible] : rows) EXPECT_EQ(hasVisibleCharacter(text), visible) << text;
}

TEST_F(TypedText, ANulByteAndACompositionAreCleanedToo) {
    field->setText(std::string("a\0b", 3));
    EXPECT_EQ(field->getText(), "ab");
    field->attachWithIME();
    TextField::onTextEditing("\u202Eほ\nむ", 2);
    EXPECT_EQ(field->getDisplayedText(), "abほむ");
}

TEST_F(TypedText, AJoiningMarkStillFitsAFullBoxAndBackspaceTakesAWholeCharacter) {
    field->setMaxLength(2);
    field->attachWithIME();
    TextField::onTextInput("a👍");
    TextField::onTextInput("🏽");  // the skin tone of the thumb, not a third character
    TextField::onTextInput("b");
    EXPECT_EQ(field->getText(), "a👍🏽");
    TextField::onTextInput("‍👩");  // a joiner and a woman join the thumb's sequence
    EXPECT_EQ(countCharacters(field->getText()), 2u);
    EXPECT_TRUE(TextField::onKey(TextField::Key::Backspace));
    EXPECT_EQ(field->getText(), "a");
    EXPECT_TRUE(TextField::onKey(TextField::Key::Backspace));
    EXPECT_TRUE(TextField::onKey(TextField::Key::Backspace));
    EXPECT_EQ(field->getText(), "");
}

// What was dropped leaves no trace on screen: the box draws exactly as if it had never been typed.
TEST_F(TypedText, DroppedCharactersLeaveNoTraceOnScreen) {
    const std::pair<std::string, std::string> pairs[] = {
        {"\u202Ehomu\u202C_\u2066炎\u2069", "homu_炎"},
        {"a\tb\r\n\x1b" "c", "abc"},
    };
    auto other = makeField();
    auto blank = video().draw(*other);
    for (const auto& [typed, plain] : pairs) {
        field->setText(typed);
        other->setText(plain);
        auto drawn = video().draw(*field);
        auto expected = video().draw(*other);
        EXPECT_EQ(drawn, expected) << plain;
        EXPECT_NE(drawn, blank) << "the text is drawn";
    }
}

// Flags (pairs of regional indicators) and U+FFFF once stopped the line breaking of any label
// that showed them: a name holding one would have ended the game wherever the name appears.
TEST_F(TypedText, FlagsWrapBetweenNeverInsideAndEveryLetterIsShown) {
    const std::string flags = "🇯🇵🇹🇼🇺🇸🇫🇷🇩🇪🇮🇹";
    auto label = Label::createWithSystemFont(flags, 20);
    label->setMaxLineWidth(150);
    auto lines = label->getLines();
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (const auto& line : lines) {
        EXPECT_EQ(line.size() % 8, 0u) << "a line holds whole flags only: " << line;
        joined += line;
    }
    EXPECT_EQ(joined, flags);
    video().draw(*label);

    auto odd = Label::createWithSystemFont("\uFFFF🇯 a", 20);  // a lone half of a flag
    EXPECT_EQ(odd->getLineCount(), 1);
    video().draw(*odd);
}
