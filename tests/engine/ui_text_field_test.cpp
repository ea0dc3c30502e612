// Text boxes: lengths in characters (Chinese and Japanese text, four-byte characters), the
// composition of the input method, what the delegate hears from focus to return, and the caret
// and selection the platform's input puts anywhere.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/director.hpp"
#include "engine/label.hpp"
#include "engine/ui_text_field.hpp"
#include "support/headless_video.hpp"

using namespace eng;

namespace {

struct Recorder : TextFieldDelegate {
    std::vector<std::string> heard;
    void editingDidBegin(TextField*) override { heard.push_back("began"); }
    void editingDidEnd(TextField*) override { heard.push_back("ended"); }
    void textChanged(TextField*, const std::string& text) override { heard.push_back("changed:" + text); }
    void editingReturn(TextField* f) override { heard.push_back("return:" + f->getText()); }
};

class UiTextField : public tmtest::HeadlessVideoTest {
protected:
    void SetUp() override {
        HeadlessVideoTest::SetUp();
        Director::get().setRenderer(&video().renderer());
        scene = Scene::create();
        Director::get().runWithScene(scene);
        field = TextField::create({270, 56});
        field->setPosition(320, 500);  // spans (185, 472)-(455, 528)
        field->setDelegate(&recorder);
        scene->addChild(field);
    }
    void TearDown() override { Director::destroy(); }

    void tap(Vec2 p) {
        Director::get().touches().began(p);
        Director::get().touches().ended(p);
    }

    ScenePtr scene;
    TextFieldPtr field;
    Recorder recorder;
};

}  // namespace

TEST_F(UiTextField, MaximumLengthCountsCharactersAndNeverCutsOneInHalf) {
    struct Case {
        int maxLength;
        std::vector<std::string> typed;  // pieces as the input method commits them
        std::string expected;
    };
    const Case cases[] = {
        {7, {"炎上する元カノがアイドル"}, "炎上する元カノ"},
        {7, {"ほむ", "ほむ", "ほむ", "ほむ"}, "ほむほむほむほ"},
        {10, {"homu_homu", "_extra"}, "homu_homu_"},
        {3, {"a😀", "é", "z"}, "a😀é"},  // four and two bytes count as one each
        {0, {"長い名前でも制限なし"}, "長い名前でも制限なし"},
        {7, {"炎\u200F", "上\u202E"}, "炎上"},  // bidi marks never reach the box
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        field->setText("");
        field->setMaxLength(c.maxLength);
        field->attachWithIME();
        for (const auto& piece : c.typed) TextField::onTextInput(piece.c_str());
        EXPECT_EQ(field->getText(), c.expected);
        field->detachWithIME();

        std::string all;
        for (const auto& piece : c.typed) all += piece;
        // A page's input element hands back its whole text, over a composition still shown.
        field->setText("");
        field->attachWithIME();
        TextField::onTextEditing("ほ", 1);
        TextField::onTextReplaced(all.c_str());
        EXPECT_EQ(field->getText(), c.expected);
        EXPECT_EQ(field->getComposition(), "");
        field->detachWithIME();

        field->typeAndReturn(all);
        EXPECT_EQ(field->getText(), c.expected);
        field->setText(all);
        EXPECT_EQ(field->getText(), c.expected);
    }
}

TEST_F(UiTextField, DelegateHearsFocusTextReturnAndEndInOrder) {
    tap({300, 500});
    EXPECT_EQ(TextField::focused(), field.get());
    TextField::onTextEditing("ほ", 1);  // composing: shown, not yet the box's text
    EXPECT_EQ(field->getText(), "");
    EXPECT_EQ(field->getDisplayedText(), "ほ");
    TextField::onTextInput("炎");
    TextField::onTextInput("上");
    EXPECT_TRUE(TextField::onKey(TextField::Key::Backspace));
    EXPECT_TRUE(TextField::onKey(TextField::Key::Return));
    EXPECT_EQ(TextField::focused(), nullptr);
    EXPECT_FALSE(TextField::onKey(TextField::Key::Return));  // no box has focus
    EXPECT_EQ(recorder.heard,
              (std::vector<std::string>{"began", "changed:炎", "changed:炎上", "changed:炎", "return:炎", "ended"}));
}

// However editing ends, what the box shows is what the delegate was told: a tap elsewhere and
// another box taken confirm the entry; escape puts the earlier text back.
TEST_F(UiTextField, EveryWayOutOfEditingLeavesTheBoxAsTheDelegateHeardIt) {
    auto other = TextField::create({270, 56});
    other->setPosition(320, 300);
    scene->addChild(other);

    field->attachWithIME();
    TextField::onTextInput("homu");
    tap({300, 500});  // on the box itself: it keeps focus
    EXPECT_EQ(TextField::focused(), field.get());
    tap({50, 50});
    EXPECT_EQ(TextField::focused(), nullptr);

    tap({300, 500});
    TextField::onTextInput("_2");
    tap({300, 300});  // the other box
    EXPECT_EQ(TextField::focused(), other.get());

    tap({300, 500});
    TextField::onTextInput("x");
    EXPECT_TRUE(TextField::onKey(TextField::Key::Escape));
    EXPECT_EQ(field->getText(), "homu_2");
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"began", "changed:homu", "return:homu", "ended",
                                                        "began", "changed:homu_2", "return:homu_2", "ended",
                                                        "began", "changed:homu_2x", "changed:homu_2", "ended"}));
}

TEST_F(UiTextField, PlaceholderShowsWhenEmptyAndTheCompositionInGrey) {
    field->setPlaceholder("名前");
    field->setTextColor({30, 30, 30});
    field->setPlaceholderColor({166, 166, 166});
    auto& label = *field->getLabel();
    EXPECT_EQ(label.getString(), "名前");
    EXPECT_EQ(label.getLetterColor(0), (Color3B{166, 166, 166}));

    field->attachWithIME();
    TextField::onTextInput("炎");
    TextField::onTextEditing("ほむ", 2);
    EXPECT_EQ(field->getLabel()->getString(), "炎ほむ");
    EXPECT_EQ(field->getLabel()->getLetterColor(0), (Color3B{30, 30, 30}));
    EXPECT_NE(field->getLabel()->getLetterColor(1), (Color3B{30, 30, 30}));
    TextField::onTextInput("ほむ");  // committed: the same colour as the rest
    EXPECT_EQ(field->getText(), "炎ほむ");
    EXPECT_EQ(field->getLabel()->getLetterColor(2), (Color3B{30, 30, 30}));
}

// The phone's input element lets the player put the caret anywhere, or select: the box draws the
// caret there (only the columns at the old and the new place change), and a letter typed over a
// selection replaces it. A selection past the text stops at its end.
TEST_F(UiTextField, TheCaretIsDrawnWhereThePlatformPutsItAndTypingReplacesASelection) {
    field->setTextColor({30, 30, 30});
    field->setText("炎上中");
    field->attachWithIME();
    EXPECT_EQ(field->getSelectionStart(), 3u);
    auto atEnd = video().draw(*scene);
    TextField::onSelection(1, 1);
    auto moved = video().draw(*scene);
    auto& label = *field->getLabel();
    auto column = [&](size_t i) { return 185 + 10 + label.getLetterX(i) * std::fabs(label.getScaleX()); };
    bool atNew = false, elsewhere = false;
    for (size_t i = 0; i < atEnd.size(); ++i) {
        if (atEnd[i] == moved[i]) continue;
        float x = float(i % 640);
        bool nearNew = std::fabs(x - column(1)) <= 3, nearOld = std::fabs(x - column(3)) <= 3;
        atNew = atNew || nearNew;
        elsewhere = elsewhere || !(nearNew || nearOld);
    }
    EXPECT_TRUE(atNew) << "no caret drawn after the first letter";
    EXPECT_FALSE(elsewhere) << "more changed than the caret";

    TextField::onSelection(1, 3);
    TextField::onTextInput("燈");
    EXPECT_EQ(field->getText(), "炎燈");
    EXPECT_EQ(field->getSelectionStart(), 2u);
    TextField::onSelection(9, 5);
    EXPECT_EQ(field->getSelectionStart(), 2u);
    EXPECT_EQ(field->getSelectionEnd(), 2u);
}
