// The dialogs: each opens from its own layout with its buttons, each button does what it should,
// the end and retry dialogs lead on to the right place, the help pages walk, and an open dialog
// keeps every touch from what lies below it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "engine/label.hpp"
#include "engine/ui_layout.hpp"
#include "engine/ui_scroll_view.hpp"
#include "state/node_tags.hpp"
#include "support/dialog_world.hpp"
#include "support/run_game.hpp"

namespace {

using Opener = std::function<void(Common&)>;

// A test opens a screen with open(), creates a dialog on it, presses buttons by name and then
// reads what was recorded: open dialogs, sound effects, music and calls to the host.
class Dialogs : public tmtest::DialogWorld {
protected:
    // A button of the dialog on top, tapped through the touch dispatch, then 0.25 s for the fade.
    void press(const std::string& name) {
        // The ASSERTs below leave press() alone, so after a failed press the calling test goes on
        // to its own checks.
        auto dialog = topDialog();
        ASSERT_TRUE(dialog) << "no dialog open to press " << name;
        // A bare name such as "btnClose" is enough here, although the button sits deeper, under
        // bg/spriteDialog.
        auto node = eng::findNodeByPath(dialog, name);
        ASSERT_TRUE(node) << "no " << name << " in " << dialog->getName();
        ASSERT_TRUE(node->isShownOnScreen()) << name << " is hidden";
        tapAt(node);
        // ClosingFadesOutThenRemoves sees a hidden dialog gone after 8 frames, so 15 leave a
        // margin.
        frames(15);
    }
    // The top dialog is looked up anew on each call, so the same path can lead into another dialog
    // after a press.
    eng::NodePtr inTop(const std::string& path) { return eng::findNodeByPath(topDialog(), path); }
    // Every label's text in the node's tree, joined.
    static std::string texts(const eng::NodePtr& n) {
        std::string out;
        // The "|" after each text lets a test ask for a label that ends with a text, by searching
        // for the text plus "|".
        if (auto l = std::dynamic_pointer_cast<eng::Label>(n)) out += l->getString() + "|";
        for (auto& c : n->getChildren()) out += texts(c);
        // What a scroll view shows hangs in its inner container, so that is walked as well as the
        // view's own children.
        if (auto v = std::dynamic_pointer_cast<eng::ScrollView>(n))
            for (auto& c : v->getInnerContainer()->getChildren()) out += texts(c);
        return out;
    }
    // Finds the first scroll view directly inside the panel, and gives null when there is none, so
    // callers check before use.
    std::shared_ptr<eng::ScrollView> endTextView() {
        for (auto& c : inTop("bg/spriteDialog")->getChildren())
            if (auto v = std::dynamic_pointer_cast<eng::ScrollView>(c)) return v;
        return nullptr;
    }
    static std::vector<std::string> just(const char* file) { return {file}; }
    static std::vector<std::string> none() { return {}; }
};

TEST_F(Dialogs, EveryDialogOpensFromItsOwnLayoutWithItsButtons) {
    struct Case {
        const char* file;
        // The dialog is made by a function and not in the table, because it needs the screen that
        // the loop opens for that case.
        Opener open;
        std::vector<const char*> buttons;
    };
    const Case cases[] = {
        {"res/DialogEnd.csb", [](Common& s) { s.createNormalEndDialog(3, true); }, {"btnRetry", "btnClose"}},
        {"res/DialogGameOver.csb", [](Common& s) { s.createGameOverDialog(0); }, {"btnRetry", "btnClose"}},
        {"res/DialogRetry.csb", [](Common& s) { s.createRetryDialog(); }, {"btnYes", "btnNo"}},
        {"res/DialogClear.csb", [](Common& s) { s.createClearDialog(); }, {"btnClose"}},
        {"res/DialogProfile.csb", [](Common& s) { s.createProfileDialog(3); }, {"btnClose"}},
        {"res/DialogTutorial00.csb", [](Common& s) { s.createTutorial00(); }, {"btnClose"}},
        {"res/DialogTutorial01.csb", [](Common& s) { s.createTutorial01(); }, {"btnClose"}},
        {"res/DialogTmeetNotice.csb", [](Common& s) { s.createTmeetNotice(); }, {"btnClose"}},
        {"res/DialogTrueEnd.csb", [](Common& s) { s.createTrueEndDialog(); }, {"btnReview", "btnClose"}},
        {"res/DialogReview.csb", [](Common& s) { s.createReviewDialog(); }, {"btnReview", "btnClose"}},
        {"res/DialogNotMail.csb", [](Common& s) { s.createNotMailDialog(); }, {"btnClose"}},
        {"res/DialogNormal.csb", [](Common& s) { s.createNormalDialog("好", 23); }, {"btnClose"}},
        {"res/DialogHelp.csb", [](Common& s) { s.createHelpDialog(); }, {"btnRight", "btnClose"}},
        {"res/DialogCredit.csb", [](Common& s) { s.createCreditDialog(); }, {"btnTwitter", "btnClose"}},
        {"res/DialogTwitter.csb", [](Common& s) { s.createOfficelTwitter(); }, {"btnTwitter", "btnClose"}},
    };
    for (const auto& c : cases) {
        c.open(open(kScreenReply, kScreenTimeline, 3));
        // The checks below read the top dialog, so a wrong or missing one ends the test here.
        ASSERT_EQ(dialogs(), just(c.file));
        auto dialog = topDialog();
        EXPECT_EQ(dialog->getTag(), tags::kDialog);
        EXPECT_EQ(dialog->getLocalZOrder(), 15);
        EXPECT_EQ(dialog->getPosition(), (eng::Vec2{0, 1136})) << c.file << " hangs from the top";
        for (const char* b : c.buttons) {
            // The full path also pins where the button sits: directly in the panel.
            auto node = eng::findNodeByPath(dialog, std::string("bg/spriteDialog/") + b);
            // A node of another type fails the cast, and a hidden button fails the second half, so
            // both count as missing.
            EXPECT_TRUE(std::dynamic_pointer_cast<eng::Button>(node) && node->isShownOnScreen()) << c.file << " " << b;
        }
        frames(30);  // "show" has played
        // The opening animation changes scale and opacity, so they are compared after it has had
        // 30 frames, half a second, to finish.
        EXPECT_FLOAT_EQ(inTop("bg/spriteDialog")->getScale(), 1) << c.file;
        EXPECT_EQ(inTop("bg/spriteDialog")->getOpacity(), 255) << c.file;
    }
}

TEST_F(Dialogs, EachButtonDoesWhatItSays) {
    struct Case {
        const char* what;
        Opener open;
        const char* button;
        // The exact list of effects played by the press, in order, so an extra sound fails as well
        // as a missing one.
        std::vector<int> sounds;
        std::vector<std::string> after;  // the dialogs open afterwards
        const char* hostCall;            // "" for none
    };
    // The table below keeps c_str() pointers into these two strings, so they must outlive it.
    // Inside this test the name also hides the fixture's own store.
    const std::string store = "showOpenUrl(\"https://play.google.com/store/apps/details?id=com.example.tmitter\")";
    const std::string official = "showOpenUrl(\"https://example.com/tmitter/official\")";
    setenv("TMITTER_OFFICIAL_ACCOUNT_URL", "", 1);  // the game's own account, whatever services.conf says
    const Case cases[] = {
        {"game over, retry", [](Common& s) { s.createGameOverDialog(0); }, "btnRetry", {20}, just("res/DialogRetry.csb"), ""},
        {"game over, close", [](Common& s) { s.createGameOverDialog(1); }, "btnClose", {22}, none(), ""},
        {"retry, yes", [](Common& s) { s.createRetryDialog(); }, "btnYes", {20}, none(), ""},
        {"retry, no", [](Common& s) { s.createRetryDialog(); }, "btnNo", {22}, none(), ""},
        {"clear", [](Common& s) { s.createClearDialog(); }, "btnClose", {22}, none(), ""},
        {"profile in the tutorial", [](Common& s) { s.createProfileDialog(3); }, "btnClose", {20}, just("res/DialogTutorial00.csb"), ""},
        {"first tutorial page", [](Common& s) { s.createTutorial00(); }, "btnClose", {22}, just("res/DialogTutorial01.csb"), ""},
        {"second tutorial page", [](Common& s) { s.createTutorial01(); }, "btnClose", {22}, none(), ""},
        {"no mail", [](Common& s) { s.createNotMailDialog(); }, "btnClose", {22}, none(), ""},
        {"true end, review", [](Common& s) { s.createTrueEndDialog(); }, "btnReview", {20}, none(), store.c_str()},
        {"true end, close", [](Common& s) { s.createTrueEndDialog(); }, "btnClose", {22}, none(), ""},
        {"review, review", [](Common& s) { s.createReviewDialog(); }, "btnReview", {20}, none(), store.c_str()},
        {"credits, account", [](Common& s) { s.createCreditDialog(); }, "btnTwitter", {20}, just("res/DialogCredit.csb"), official.c_str()},
        {"credits, close", [](Common& s) { s.createCreditDialog(); }, "btnClose", {22}, none(), ""},
        {"account, account", [](Common& s) { s.createOfficelTwitter(); }, "btnTwitter", {20}, just("res/DialogTwitter.csb"), official.c_str()},
        {"message", [](Common& s) { s.createNormalDialog("好", 23); }, "btnClose", {22}, none(), ""},
        {"help", [](Common& s) { s.createHelpDialog(); }, "btnClose", {22}, none(), ""},
    };
    for (const auto& c : cases) {
        c.open(open(kScreenHome, kScreenTimeline, 3));  // a screen that no retry rebuilds
        // Opening a dialog can make a sound of its own. Game over plays 29, so without clearing,
        // its retry would read 29, 20 instead of 20.
        audio.clearEvents();
        host.clear();
        press(c.button);
        EXPECT_EQ(effects(), c.sounds) << c.what;
        EXPECT_EQ(dialogs(), c.after) << c.what;
        // An empty hostCall has the null character first and so expects no calls at all. Any other
        // text expects exactly that one call.
        EXPECT_EQ(host.callTexts(), *c.hostCall ? std::vector<std::string>{c.hostCall} : std::vector<std::string>{}) << c.what;
    }
    // Failed EXPECTs do not stop the loop, and the ASSERTs in press() return to it, so a failed
    // case does not leave the variable set for later tests.
    unsetenv("TMITTER_OFFICIAL_ACCOUNT_URL");
}

TEST_F(Dialogs, TheTmeetNoticeLeavesAnArrowPointingAtTheFirstTmeet) {
    open(kScreenTimeline).createTmeetNotice();
    press("btnClose");
    auto arrow = screen->getChildByTag(tags::kTutorialArrow);
    ASSERT_TRUE(arrow);
    // The arrow sits at a height of 936, 200 below the top of the 1136 high screen. Its order of 6
    // is under the 15 that dialogs use.
    EXPECT_EQ(arrow->getPosition(), (eng::Vec2{470, 1136 - 200}));
    EXPECT_EQ(arrow->getLocalZOrder(), 6);
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(Dialogs, TheProfileIsRememberedAndClosesQuietlyAfterTheTutorial) {
    set(state::keys::tutorialEnd, true);
    Common& s = open(kScreenReply, kScreenTimeline, 3);
    s.createProfileDialog(3);
    EXPECT_EQ(effects(), std::vector<int>{24});
    // Nothing has been pressed yet: the profile counts as seen once it opens, not when it is
    // closed.
    EXPECT_TRUE(get(state::keys::followerProfileDialog(3)));
    auto panel = inTop("bg/spriteDialog");
    eng::Size ps = panel->getContentSize();
    EXPECT_NE(texts(panel).find("喜歡貓和咖啡的大學生。"), std::string::npos);
    // The loop would check nothing if no sprite showed chara_03.png. This flag turns a missing
    // sprite, or one without a picture, into a failure.
    bool portrait = false;
    for (auto& c : panel->getChildren())
        if (auto sp = std::dynamic_pointer_cast<eng::Sprite>(c); sp && sp->getSource() == "chara_03.png") {
            portrait = sp->hasPicture();
            // Centred across the panel, 70 below its top edge.
            EXPECT_EQ(sp->getPosition(), (eng::Vec2{ps.width * 0.5f, ps.height - 70}));
        }
    EXPECT_TRUE(portrait);
    audio.clearEvents();
    press("btnClose");
    // With the tutorial over, closing plays 22 and opens nothing. During the tutorial, the same
    // button plays 20 and leads to the first tutorial page, as EachButtonDoesWhatItSays checks.
    EXPECT_EQ(effects(), std::vector<int>{22});
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(Dialogs, AnEndWithARetryLeadsToTheClearDialogOnce) {
    Common& s = open(kScreenReply, kScreenTimeline, 3);
    s.createNormalEndDialog(3, true);
    EXPECT_EQ(music(), std::vector<std::string>{musicFile(5)});
    // The dialog's second argument is kept on the screen, where the retry dialog's No button
    // depends on it later.
    EXPECT_TRUE(s.mEndDialogRetry);
    EXPECT_TRUE(inTop("btnRetry")->isVisible());
    EXPECT_NE(texts(topDialog()).find("炎和小焰的故事平安落幕了。"), std::string::npos) << texts(topDialog());
    press("btnClose");
    EXPECT_EQ(effects(), std::vector<int>{22});
    // Closing the end marks it as seen. This mark separates the first close, which leads to the
    // clear dialog, from the second one below.
    EXPECT_TRUE(get(state::keys::showNormalEndDialog(3)));
    EXPECT_EQ(dialogs(), just("res/DialogClear.csb"));
    EXPECT_EQ(music().back(), musicFile(2)) << "the thread's music comes back";
    press("btnClose");

    // The same screen and store are used again, so the mark set by the first close still holds.
    s.createNormalEndDialog(3, true);
    press("btnClose");
    EXPECT_TRUE(dialogs().empty()) << "the second time it simply closes";
}

TEST_F(Dialogs, AnEndWithoutARetryCentresItsOneButton) {
    Common& s = open(kScreenHome, kScreenTimeline, 1);
    s.createNormalEndDialog(1, false);
    EXPECT_FALSE(s.mEndDialogRetry);
    // The hidden button is still in the layout and can be found, so its visibility is what gets
    // checked.
    EXPECT_FALSE(inTop("btnRetry")->isVisible());
    // With one button left, its x is half the panel's width.
    EXPECT_FLOAT_EQ(inTop("btnClose")->getPositionX(), inTop("bg/spriteDialog")->getContentSize().width * 0.5f);
}

TEST_F(Dialogs, ARetryFromTheEndDialogRestoresTheMusicAndAsks) {
    open(kScreenReply, kScreenTimeline, 3).createNormalEndDialog(3, true);
    press("btnRetry");
    EXPECT_EQ(effects(), std::vector<int>{20});
    EXPECT_EQ(dialogs(), just("res/DialogRetry.csb"));
    // Track 2 is what Sounds::bgmForScreen gives the reply screen for follower 3, in place of the
    // end's track 5.
    EXPECT_EQ(music().back(), musicFile(2));
}

TEST_F(Dialogs, ClosingAnEndLeadsOnWhereTheStoryGoes) {
    struct Case {
        const char* what;
        int screen, follower;
        // pending is an end roll waiting on the screen, endRollSeen the stored mark that it was
        // shown, and endSeen the mark that this follower's end was closed before.
        bool pending, endRollSeen, endSeen;
        int to;  // -1: the dialog only closes
        std::vector<std::string> after;
    };
    // The rows pair up around one changed mark. Follower 4 with endSeen false gets the clear
    // dialog, and with endSeen true just closes. A waiting end roll is shown even when endRollSeen
    // is true.
    const Case cases[] = {
        {"follower 6 before the end roll", kScreenMail, 6, false, false, false, kScreenEndRoll, {}},
        {"follower 6 after it", kScreenMail, 6, false, true, false, -1, {}},
        {"an end roll waiting", kScreenReply, 2, true, true, false, kScreenEndRoll, {}},
        {"follower 7's first end", kScreenReply, 7, false, true, false, kScreenReply, {}},
        {"follower 7 again", kScreenReply, 7, false, true, true, -1, {}},
        {"follower 4 again", kScreenReply, 4, false, true, true, -1, {}},
        {"follower 4 first", kScreenReply, 4, false, true, false, -1, just("res/DialogClear.csb")},
        {"follower 5 first", kScreenReply, 5, false, true, false, -1, just("res/DialogClear.csb")},
        {"follower 5 again", kScreenReply, 5, false, true, true, -1, {}},
    };
    auto* gm = GameManager::getInstance();
    for (const auto& c : cases) {
        set(state::keys::showEndRoll, c.endRollSeen);
        set(state::keys::showNormalEndDialog(c.follower), c.endSeen);
        // The previous screen is the talk list, which differs from the screens opened here, so the
        // checks below can tell a kept value from an overwritten one.
        Common& s = open(c.screen, kScreenTalk, c.follower);
        // Set after open(), since it belongs to the screen just built and not to the store.
        s.mEndRollPending = c.pending;
        s.createNormalEndDialog(c.follower, false);
        press("btnClose");
        EXPECT_EQ(gm->mScreenType, c.to < 0 ? c.screen : c.to) << c.what;
        // A close that moves to another screen leaves the end dialog in the list, while one that
        // stays removes it and may open the next.
        EXPECT_EQ(dialogs(), c.to < 0 ? c.after : std::vector<std::string>{"res/DialogEnd.csb"}) << c.what;
        if (c.to == kScreenEndRoll) {
            // The end roll is told which screen it was reached from, separately from the previous
            // screen, which stays as it was.
            EXPECT_EQ(gm->mEndingReturnType, c.screen) << c.what;
            EXPECT_EQ(gm->mPrevScreenType, kScreenTalk) << c.what << ": the end roll keeps the previous screen";
            EXPECT_TRUE(get(state::keys::showNormalEndDialog(c.follower))) << c.what;
            // The waiting end roll is used up by the move, so it does not start a second time from
            // this screen.
            EXPECT_FALSE(s.mEndRollPending) << c.what;
        }
        if (c.to == kScreenReply) {
            // Follower 7's move from reply to reply is an ordinary one: it replaces the talk list
            // with the screen being left.
            EXPECT_EQ(gm->mPrevScreenType, kScreenReply) << c.what;
        }
    }
}

TEST_F(Dialogs, AShortEndTextStartsAtTheTopAndALongOneScrolls) {
    // Follower 1 has an end text shorter than the view and follower 2 a longer one. The
    // comparisons of drawn and visible below fail if the texts stop being so.
    for (int f : {1, 2}) {
        open(kScreenReply, kScreenTimeline, f).createNormalEndDialog(f, true);
        auto view = endTextView();
        ASSERT_TRUE(view);
        eng::Size ps = inTop("bg/spriteDialog")->getContentSize();
        // The view is 50 narrower and 140 lower than the panel.
        EXPECT_EQ(view->getContentSize(), (eng::Size{ps.width - 50, ps.height - 140}));
        auto label = std::static_pointer_cast<eng::Label>(view->getInnerContainer()->getChildren().at(0));
        // The content size is measured before scaling, so the height on screen is that size times
        // the scale.
        float drawn = label->getContentSize().height * label->getScale();
        float visible = ps.height - 140;
        if (f == 1) {
            EXPECT_LT(drawn, visible);
            // y grows upwards, so a y equal to the visible height puts a short text at the top of
            // the view instead of the bottom.
            EXPECT_FLOAT_EQ(label->getPositionY(), visible);
        } else {
            EXPECT_GT(drawn, visible) << "follower 2's end is long";
            // A long text starts at its own drawn height, and the inner container is just as high,
            // so its whole length can be scrolled into view.
            EXPECT_FLOAT_EQ(label->getPositionY(), drawn);
            EXPECT_FLOAT_EQ(view->getInnerContainerSize().height, drawn);
        }
        // The scaled text must fit the view's width, with half a unit allowed for rounding.
        EXPECT_LE(label->getContentSize().width * label->getScale(), ps.width - 50 + 0.5f);
    }
}

TEST_F(Dialogs, NoAfterAnEndWithARetryAnswersThatEnd) {
    struct Case {
        int follower;
        bool endSeen;
        // As in the test for closing an end, -1 means that the screen stays.
        int to;
        std::vector<std::string> after;
    };
    // Follower 3 shows the clear dialog for an unseen end and nothing for a seen one. Follower 7
    // moves to the reply screen, and the retry dialog is still listed then.
    const Case cases[] = {
        {3, false, -1, just("res/DialogClear.csb")},
        {3, true, -1, none()},
        {7, false, kScreenReply, just("res/DialogRetry.csb")},
        {6, false, -1, none()},
    };
    auto* gm = GameManager::getInstance();
    for (const auto& c : cases) {
        set(state::keys::showNormalEndDialog(c.follower), c.endSeen);
        int opened = c.follower == 6 ? kScreenMail : kScreenReply;
        Common& s = open(opened, kScreenTimeline, c.follower);
        // This is the mark that createNormalEndDialog(follower, true) leaves. Setting it by hand
        // asks the question as if it came from an end, without going through the end dialog.
        s.mEndDialogRetry = true;
        s.createRetryDialog();
        // Taken before the press, because the dialog may be gone afterwards. The shared pointer
        // keeps the button alive for the last check.
        auto no = std::static_pointer_cast<eng::Button>(inTop("btnNo"));
        press("btnNo");
        EXPECT_EQ(gm->mScreenType, c.to < 0 ? opened : c.to) << "follower " << c.follower;
        EXPECT_EQ(dialogs(), c.after) << "follower " << c.follower;
        if (c.follower == 3 && !c.endSeen) {
            EXPECT_TRUE(get(state::keys::showNormalEndDialog(3)));
        }
        // When No leads to another screen, the button is left disabled, so a second tap cannot
        // start the move again. When the screen stays, it is enabled.
        EXPECT_EQ(no->isEnabled(), c.to < 0) << "follower " << c.follower;
    }
}

TEST_F(Dialogs, TheMailFollowerIsAskedItsOwnRetryQuestion) {
    for (int f : {2, 6}) {
        open(kScreenReply, kScreenTimeline, f).createRetryDialog();
        // The layout holds both questions, and exactly one of these two labels shows:
        // labelDialog02 for follower 6, labelDialog00 for follower 2.
        EXPECT_EQ(inTop("labelDialog00")->isVisible(), f != 6);
        EXPECT_EQ(inTop("labelDialog02")->isVisible(), f == 6);
    }
}

TEST_F(Dialogs, GameOverTextsComeFromTheStory) {
    struct Case {
        int type, follower;
        const char* text;
    };
    const Case cases[] = {{0, 3, "Blocked"}, {1, 3, "Still blocked"}, {2, 3, "小焰的火焰量表爆表了！"}, {4, 7, "The last one flamed"}};
    for (const auto& c : cases) {
        open(kScreenReply, kScreenTimeline, c.follower).createGameOverDialog(c.type);
        EXPECT_EQ(effects(), std::vector<int>{29});
        // With the "|" added, a label must end with the text. "Blocked|" does not match "Still
        // blocked|", since the search minds upper and lower case.
        EXPECT_NE(texts(topDialog()).find(std::string(c.text) + "|"), std::string::npos) << texts(topDialog());
    }
}

TEST_F(Dialogs, TheMessageOnTheEndRollLeadsToTheTimeline) {
    auto* gm = GameManager::getInstance();
    Common& s = open(kScreenEndRoll, kScreenTalk);
    s.createNormalDialog("Someone new is here", 23);
    std::shared_ptr<eng::Label> label;
    for (auto& c : inTop("bg/spriteDialog")->getChildren())
        if (auto l = std::dynamic_pointer_cast<eng::Label>(c)) label = l;
    ASSERT_TRUE(label);
    EXPECT_FLOAT_EQ(label->getLineHeight(), 60);
    // The font is scaled by size over 50, so 23 gives 0.46.
    EXPECT_FLOAT_EQ(label->getScale(), 23 / 50.f);
    press("btnClose");
    EXPECT_EQ(gm->mScreenType, kScreenTimeline);
    EXPECT_EQ(gm->mPrevScreenType, kScreenTalk) << "the previous screen is left alone";
}

TEST_F(Dialogs, TheHelpArrowsWalkFourPages) {
    struct Step {
        const char* arrow;  // "" for the start
        int page;
        bool left, right;
    };
    // One dialog is walked from start to end, so each row depends on the page that the rows before
    // it reached.
    const Step steps[] = {{"", 0, false, true},         {"btnRight", 1, true, true}, {"btnRight", 2, true, true},
                          {"btnRight", 3, true, false}, {"btnLeft", 2, true, true},  {"btnLeft", 1, true, true},
                          {"btnLeft", 0, false, true}};
    Common& s = open(kScreenMyPage);
    s.createHelpDialog();
    for (const auto& st : steps) {
        // The first row has no arrow and checks the dialog as it opens.
        if (*st.arrow) press(st.arrow);
        EXPECT_EQ(s.mHelpPage, st.page) << "after " << st.arrow;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(inTop("spriteHelp0" + std::to_string(i))->isVisible(), i == st.page) << "page " << i;
        // An arrow is hidden where there is no page on its side: the left one on page 0, the right
        // one on page 3.
        EXPECT_EQ(inTop("spriteLeft")->isVisible(), st.left) << "page " << st.page;
        EXPECT_EQ(inTop("spriteRight")->isVisible(), st.right) << "page " << st.page;
    }
}

TEST_F(Dialogs, AnOpenDialogKeepsEveryTouchFromWhatLiesBelow) {
    Common& s = open(kScreenTimeline);
    int taps = 0;
    auto below = eng::Button::create();
    below->setContentSize({640, 1136});
    below->setTouchEnabled(true);
    below->addClickEventListener([&taps](eng::Widget*) { ++taps; });
    // The order of 10 is above the plain screen but below a dialog's 15.
    s.addChild(below, 10);
    tapAt(below);
    // Proves that the button can be tapped at all. Otherwise an unchanged count under the dialog
    // would show nothing.
    ASSERT_EQ(taps, 1);
    s.createNotMailDialog();
    // The middle of the 640 by 1136 screen and points 10 in from two opposite corners, so the
    // edges are covered too.
    for (eng::Vec2 p : {eng::Vec2{320, 568}, eng::Vec2{10, 10}, eng::Vec2{630, 1126}}) {
        auto& touches = eng::Director::get().touches();
        touches.began(p);
        touches.ended(p);
    }
    EXPECT_EQ(taps, 1) << "the dialog's background took the touches";
    press("btnClose");
    EXPECT_TRUE(dialogs().empty());
    // The button answers again once the dialog is gone, so the dialog did not disable it.
    tapAt(below);
    EXPECT_EQ(taps, 2);
}

TEST_F(Dialogs, ClosingFadesOutThenRemoves) {
    Common& s = open(kScreenTimeline);
    s.createClearDialog();
    // The opening animation must be over, with opacity at 255, so that the lower value below comes
    // from hiding.
    frames(30);
    // Holding the dialog keeps it alive after its removal, so its opacity and parent can still be
    // read.
    auto dialog = topDialog();
    s.hideDialog(dialog);
    frames(3);
    // After 3 frames the dialog is dimmer but still listed. After 8 in all it has been removed.
    EXPECT_EQ(dialogs().size(), 1u);
    EXPECT_LT(dialog->getOpacity(), 255);
    frames(5);
    EXPECT_TRUE(dialogs().empty());
    EXPECT_FALSE(dialog->getParent());
}

// This test plays a script through the whole game and reads its exit status and output, so it
// needs none of the fixture's world.
TEST(DialogScript, ExpectDialogNamesWhatIsOpen) {
    struct Case {
        const char* script;
        int status;
        const char* says;
    };
    // Status 1 is an expectation that failed and 2 is a command written wrongly. In the first
    // script, expect-no-dialog holds and the next line fails, because nothing has been opened.
    const Case cases[] = {
        {"expect-no-dialog\nexpect-dialog DialogEnd\n", 1, "no dialog is open"},
        {"expect-dialog\n", 2, "usage: expect-dialog FILE"},
        {"expect-no-dialog a b\n", 2, "usage: expect-no-dialog"},
    };
    for (const auto& c : cases) {
        tmtest::Played r = tmtest::playScript(c.script, std::string("--story ") + TM_FIXTURES + "/story/dialogs.plist");
        EXPECT_EQ(r.status, c.status) << c.script << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.script << r.output;
    }
}

}  // namespace
