// The profile editor: the id rule, the two boxes' limits counted in characters (Chinese and
// Japanese typed straight or through the input method), what OK stores, the icon choice and
// where OK leads.
#include <gtest/gtest.h>

#include "engine/notification_center.hpp"
#include "support/story_world.hpp"

namespace {

using namespace state;

// Drives the editor as a player would: openEditor() brings it up, the tests type into its boxes or
// tap nodes by their path under "bg", and the frames stepped after each tap give the screen time
// to act. What the editor holds (mUserName, mUserId, mUserIcon) is checked apart from what the
// store holds, because the two differ until OK.
class ProfileEditor : public tmtest::StoryWorld {
protected:
    // The page is told whether it was opened from My Page, and the flag follows from the screen
    // type, so the two cannot disagree. It decides whether the alert label shows and where OK
    // leads.
    Common& openEditor(int screenType = kScreenOpening) {
        Common& s = start<Common>(screenType);
        s.createProfilePage(screenType == kScreenMyPage);
        frames(20);  // "show" has played
        return s;
    }
    void pressOk() {
        tap("bg/btnOk");
        frames(10);
    }
    // The message the refusal opened, closed again by its button.
    void closeMessage() {
        tap("bg/spriteDialog/btnClose");
        frames(10);
    }
    eng::Vec2 markAt() { return find("bg/spriteIconMark")->getPosition(); }
    // Icon buttons are numbered from 0 while the stored icon number starts at 1: a stored 4
    // belongs to iconAt(3).
    eng::Vec2 iconAt(int i) { return find("bg/btnIcon0" + std::to_string(i))->getPosition(); }
};

// The long valid row holds each permitted character once: 26 small letters, 26 capitals, "_" and
// "-", and 10 digits make 64. The rule itself sets no upper length.
TEST(IdRule, OnlyTheSixtyFourCharactersOneOrMoreOfThem) {
    const struct {
        const char* id;
        bool valid;
    } rows[] = {
        {"homu_homu", true},
        {"a", true},
        {"Z", true},
        {"0", true},
        {"_", true},
        {"-", true},
        {"ABCxyz_-09", true},
        {"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-1234567890", true},  // length is the box's
        {"", false},
        {"homu homu", false},         // a space
        {" ", false},
        {"ｈｏｍｕ", false},             // full-width letters
        {"homu＿homu", false},        // a full-width underscore
        {"炎上", false},
        {"ほむら", false},
        {"homu.homu", false},
        {"homu@", false},
        {"homu!", false},
        {"a+b", false},
        {"é", false},
        {"🔥", false},
        {"tab\there", false},
        {"new\nline", false},
        {"\xE3\x81", false},          // a character cut in half
    };
    for (const auto& r : rows) EXPECT_EQ(Common::checkTextValidate(r.id), r.valid) << '"' << r.id << '"';
    // The length is given because a plain C string would end at the zero byte and pass on just
    // "a", which is a valid id. For the same reason this case cannot sit in the table of const
    // char* rows.
    EXPECT_FALSE(Common::checkTextValidate(std::string("a\0b", 3))) << "a zero byte is no id character";
}

TEST_F(ProfileEditor, BoxesStartWithTheStoredProfileAndTheirLimitsCountCharacters) {
    set(keys::userName, "蓬蓬");
    openEditor();
    auto name = box(0), id = box(1);
    ASSERT_TRUE(name && id);
    EXPECT_EQ(name->getText(), "蓬蓬");
    EXPECT_EQ(id->getText(), "homu_homu");
    EXPECT_EQ(name->getMaxLength(), 7);
    EXPECT_EQ(id->getMaxLength(), 10);
    const struct {
        int tag;
        const char* typed;
        const char* kept;
    } rows[] = {
        {0, "今日はいい天気ですね", "今日はいい天気"},
        {0, "我是一隻很會烤蛋糕的貓", "我是一隻很會烤"},
        {0, "🔥🔥🔥🔥🔥🔥🔥🔥🔥", "🔥🔥🔥🔥🔥🔥🔥"},  // four bytes each, never cut
        {0, "ab炎cdéf火g", "ab炎cdéf"},
        {0, "短", "短"},
        {1, "abcdefghijkl", "abcdefghij"},
        {1, "炎上炎上炎上炎上炎上炎上", "炎上炎上炎上炎上炎上"},  // ten characters, refused, kept for mending
        {1, "ｈｏｍｕ＿１２", "homu_12"},                  // a Chinese keyboard's full width, in half
    };
    for (const auto& r : rows) {
        auto field = box(r.tag);
        field->typeAndReturn(r.typed);
        EXPECT_EQ(field->getText(), r.kept) << r.typed;
        if (!dialogs().empty() && dialogs().back() == "res/DialogNormal.csb") closeMessage();
    }
}

TEST_F(ProfileEditor, TypingCharacterByCharacterStopsAtTheLimit) {
    openEditor();
    auto name = box(0);
    name->attachWithIME();
    name->setText("");
    for (int i = 0; i < 9; ++i) name->insertText("火");
    EXPECT_EQ(name->getText(), "火火火火火火火");
    name->deleteBackward();
    // Seven characters less the deleted one leave room for one more, so the first of the two is
    // taken and the second dropped.
    name->insertText("山山");  // only what fits goes in
    EXPECT_EQ(name->getText(), "火火火火火火山");
}

// Follows a text through three stages: while composing, the box stays empty; once committed, it is
// in the box but not in mUserName; the return key copies it there. The input calls are static and
// name no box, so the name box has to be attached first.
TEST_F(ProfileEditor, TextFromTheInputMethodIsTakenOnReturn) {
    Common& s = openEditor();
    auto name = box(0);
    name->attachWithIME();
    name->setText("");
    eng::TextField::onTextEditing("ほのお", 3);
    EXPECT_EQ(name->getText(), "");  // still composing
    EXPECT_EQ(s.mUserName, "炎");
    eng::TextField::onTextInput("炎上中");
    EXPECT_EQ(name->getText(), "炎上中");
    EXPECT_EQ(s.mUserName, "炎");  // not yet confirmed
    EXPECT_TRUE(eng::TextField::onKey(eng::TextField::Key::Return));
    EXPECT_EQ(s.mUserName, "炎上中");
}

TEST_F(ProfileEditor, ARefusedIdStaysInItsBoxAndOkStoresNothingUntilItIsMended) {
    Common& s = openEditor();
    box(1)->typeAndReturn("good_id");
    EXPECT_EQ(s.mUserId, "good_id");
    box(1)->typeAndReturn("bad id");
    EXPECT_EQ(box(1)->getText(), "bad id");
    EXPECT_EQ(s.mUserId, "good_id");
    EXPECT_EQ(dialogs().back(), "res/DialogNormal.csb");
    closeMessage();
    box(0)->typeAndReturn("小燈");
    pressOk();
    EXPECT_EQ(dialogs().back(), "res/DialogNormal.csb") << "OK says the refusal again";
    EXPECT_EQ(get(keys::userName), keys::userName.def);
    closeMessage();
    box(1)->typeAndReturn("good_id");
    pressOk();
    EXPECT_EQ(get(keys::userId), "good_id");
    EXPECT_EQ(get(keys::userName), "小燈");
    auto calls = host.callTexts();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "trackEvent(\"ユーザ情報\", \"変更\", \"ID:good_id\")"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "trackEvent(\"ユーザ情報\", \"変更\", \"名前:小燈\")"), calls.end());
}

TEST_F(ProfileEditor, ARefusedIdLeavesTheStoredOne) {
    set(keys::userId, "stored_id");
    const struct {
        const char* typed;
        const char* kept;  // in the box, to be mended
    } refused[] = {{"", ""}, {"ｈｏｍｕ!", "homu!"}, {"a b", "a b"}};
    for (const auto& [typed, kept] : refused) {
        SCOPED_TRACE(typed);
        openEditor();
        box(1)->typeAndReturn(typed);
        EXPECT_EQ(box(1)->getText(), kept);
        closeMessage();
        pressOk();
        closeMessage();
        EXPECT_EQ(get(keys::userId), "stored_id");
        EXPECT_EQ(dialogs().size(), 1u) << "the editor stays open";
    }
}

// A default is selected as its box opens, so the first letter typed replaces it; a name of the
// player's own is typed after. The id's box asks for a Latin keyboard.
TEST_F(ProfileEditor, ADefaultIsReplacedByTheFirstLetterTypedAndAGivenNameIsAppendedTo) {
    const struct {
        const char* stored;
        const char* kept;
    } rows[] = {{"炎", "燈"}, {"Blaze", "燈"}, {"小燈", "小燈燈"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.stored);
        set(keys::userName, r.stored);
        openEditor();
        auto name = box(0);
        name->attachWithIME();
        eng::TextField::onTextInput("燈");
        EXPECT_EQ(name->getText(), r.kept);
        name->confirm();
    }
    openEditor();
    box(1)->attachWithIME();
    eng::TextField::onKey(eng::TextField::Key::Backspace);
    EXPECT_EQ(box(1)->getText(), "") << "the default id, selected, is cleared at once";
}

// The tap on OK ends the editing of a box, which enters what the box shows, as a phone's
// keyboard does when it closes: nothing typed is lost for want of the return key.
TEST_F(ProfileEditor, WhatTheBoxesShowIsWhatOkSavesAndNothingIsStoredBeforeOk) {
    openEditor();
    box(0)->typeAndReturn("確定");
    box(0)->attachWithIME();
    box(0)->insertText("了");  // typed, the return key never pressed
    box(1)->attachWithIME();   // taking the id box enters the name
    box(1)->setText("");
    box(1)->insertText("homu_2");
    // rfind with position 0 returns 0 exactly when the key begins with "user_", so this loop fails
    // on any profile key written before OK.
    for (auto& [key, value] : store->dump()) EXPECT_NE(key.rfind("user_", 0), 0u) << key << " = " << value;
    pressOk();
    EXPECT_EQ(get(keys::userName), "確定了");
    EXPECT_EQ(get(keys::userId), "homu_2");
}

// The choice lives in mUserIcon until OK. Button 1 stands for icon 2, so after the tap the mark
// and mUserIcon have moved while the store still says 4.
TEST_F(ProfileEditor, TheMarkStartsOnTheStoredIconAndOnlyOkStoresTheChoice) {
    set(keys::userIcon, 4);
    Common& s = openEditor();
    EXPECT_EQ(markAt(), iconAt(3));
    tap("bg/btnIcon01");
    EXPECT_EQ(markAt(), iconAt(1));
    EXPECT_EQ(s.mUserIcon, 2);
    EXPECT_EQ(get(keys::userIcon), 4);
    EXPECT_EQ(effects().back(), 20);
    pressOk();
    EXPECT_EQ(get(keys::userIcon), 2);
}

TEST_F(ProfileEditor, FromTheOpeningOkClosesTheEditorAndTellsTheOpening) {
    int told = 0;
    auto owner = std::make_shared<int>();
    // Counting the calls, where a flag would do for one, also catches a notification sent twice
    // for a single OK.
    eng::NotificationCenter::get().addObserver(owner, "profile_setting_end", [&](const std::string&, void*) { ++told; });
    openEditor(kScreenOpening);
    EXPECT_TRUE(find("bg/labelAlert")->isVisible());
    pressOk();
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(dialogs().empty());
    EXPECT_FALSE(sceneReplaced());
    EXPECT_EQ(runningType(), kScreenOpening);
}

TEST_F(ProfileEditor, FromMyPageOkOpensAFreshMyPage) {
    openEditor(kScreenMyPage);
    EXPECT_FALSE(find("bg/labelAlert")->isVisible());
    // Set to a different screen beforehand, so that finding kScreenMyPage afterwards proves that
    // OK wrote it.
    GameManager::getInstance()->mPrevScreenType = kScreenTimeline;
    pressOk();
    EXPECT_TRUE(sceneReplaced());
    EXPECT_EQ(runningType(), kScreenMyPage);
    EXPECT_EQ(GameManager::getInstance()->mPrevScreenType, kScreenMyPage);
}

}  // namespace
