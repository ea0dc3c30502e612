// The three endings: the flaming ending's counters and its way back, the end roll's first and
// later runs (the arrival of follower 7), and the true ending's pages turned by taps.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/clock.hpp"
#include "engine/label.hpp"
#include "engine/plist.hpp"
#include "state/tmeet_code.hpp"
#include "story/end_roll_scene.hpp"
#include "story/fire_ending_scene.hpp"
#include "story/true_ending_scene.hpp"
#include "support/story_world.hpp"

namespace {

using namespace state;

// Base of all the ending tests. Each test starts a scene, moves the time on with until and then
// looks at the screen, the running scene and the store.
class Endings : public tmtest::StoryWorld {
protected:
    // The last frame of a layout's "show" animation, and a moment safely past it.
    static constexpr double kFireEnd = 390 / 60.0;
    // The layouts run at 60 frames a second: 390 frames are 6.5 s and 1440 are 24 s. The divisor
    // is a double because whole-number division would cut 6.5 down to 6.
    static constexpr double kRollEnd = 1440 / 60.0;

    // Gives the first label directly under the top dialog's sprite, or an empty text when no
    // dialog is open or the sprite has no label. Labels nested deeper are not looked at.
    std::string dialogText() const {
        auto dialog = topDialog();
        if (!dialog) return "";
        for (auto& c : eng::findNodeByPath(dialog, "bg/spriteDialog")->getChildren())
            if (auto l = std::dynamic_pointer_cast<eng::Label>(c)) return l->getString();
        return "";
    }
};

// ---------------------------------------------------------------- flaming ending

TEST_F(Endings, TheFlamingEndingShowsTheFollowersOwnLayout) {
    // The last argument is the follower, and its number picks the layout: 3 gives FireEnding03.
    start<FireEndingScene>(kScreenFireEnding, kScreenHome, 3);
    EXPECT_EQ(screen->mStoryRoot->getName(), "FireEnding03");
}

TEST_F(Endings, EachFlamingCounterGrowsByItsOwnOneToTenEveryStep) {
    // A fixed seed makes the drawn steps the same on each run, so the check that they differ
    // cannot fail by chance.
    eng::Clock::get().seed(11);
    auto& ending = start<FireEndingScene>(kScreenFireEnding, kScreenHome, 1);
    frames(6);  // the first step comes after 0.1 s
    int last[3] = {ending.mRtCount, ending.mFavCount, ending.mBatchCount};
    bool sameSteps = true;
    for (int step = 0; step < 60; ++step) {
        // Three frames are exactly one counting step. A missed step would show as a growth of 0,
        // below the lower bound.
        frames(3);  // 0.05 s
        int now[3] = {ending.mRtCount, ending.mFavCount, ending.mBatchCount};
        for (int c = 0; c < 3; ++c) {
            EXPECT_GE(now[c] - last[c], 1);
            EXPECT_LE(now[c] - last[c], 10);
        }
        // Stays true only while all three counters have grown alike in every step so far; a single
        // differing step settles it.
        sameSteps = sameSteps && now[0] - last[0] == now[1] - last[1] && now[1] - last[1] == now[2] - last[2];
        std::copy(now, now + 3, last);
    }
    EXPECT_FALSE(sameSteps) << "the three counters draw their steps apart";
    // The labels must show the counters' present values, not those of the step before.
    EXPECT_EQ(ending.mRtLabel->getString(), std::to_string(ending.mRtCount));
    EXPECT_EQ(ending.mFavLabel->getString(), std::to_string(ending.mFavCount));
    EXPECT_EQ(ending.mBatchLabel->getString(), std::to_string(ending.mBatchCount));
}

TEST_F(Endings, TheFlamingEndingReturnsWhereItStartedWhenItsAnimationEnds) {
    for (int from : {kScreenReply, kScreenHome, kScreenMail}) {
        SCOPED_TRACE(from);
        auto& ending = start<FireEndingScene>(kScreenFireEnding, from, 2);
        // The timeline is none of the three starting screens, so the check below can tell that the
        // way back leaves this value alone instead of writing the starting screen into it.
        GameManager::getInstance()->mPrevScreenType = kScreenTimeline;
        // The times count from the latest start, so each round plays the whole animation. Looking
        // 0.1 s before its end shows that the scene does not leave early.
        until(kFireEnd - 0.1);
        EXPECT_FALSE(sceneReplaced());
        until(kFireEnd + 0.05);
        int counted = ending.mRtCount;
        EXPECT_EQ(runningType(), from);
        EXPECT_EQ(GameManager::getInstance()->mPrevScreenType, kScreenTimeline);
        EXPECT_EQ(ending.mRtCount, counted);  // the counters have stopped
        auto played = effects();
        EXPECT_GE(std::count(played.begin(), played.end(), 28), 6);  // the animation's beats
    }
}

// ---------------------------------------------------------------- the story's words

// Every text the screen shows, and whether one of the shipped story's names, ids or flaming posts
// is among them: a story of one's own shows none of them.
std::vector<std::string> wordsOnScreen(const eng::NodePtr& root) {
    std::vector<std::string> out;
    // A std::function, because the lambda has to call itself for the children.
    std::function<void(const eng::NodePtr&)> walk = [&](const eng::NodePtr& n) {
        // A hidden node hides all that is below it, so its children are skipped too. Opacity and
        // position do not matter: a visible label that is transparent or outside the window is
        // still collected.
        if (!n->isVisible()) return;
        if (auto l = std::dynamic_pointer_cast<eng::Label>(n); l && !l->getString().empty()) out.push_back(l->getString());
        for (auto& c : n->getChildren()) walk(c);
    };
    walk(root);
    return out;
}

// Read from the shipped settings at run time, so the list follows the shipped story when its
// names, ids or flaming posts change.
std::vector<std::string> shippedWords() {
    eng::PlistResult shipped = eng::readPlistFile(std::string(TM_RES_ROOT) + "/res/settings.plist");
    std::vector<std::string> out;
    for (const char* key : {"name", "id", "fire_end"})
        for (const eng::Value& v : shipped.value[key].asArray()) out.push_back(v.asString());
    return out;
}

void expectNoShippedWord(const std::vector<std::string>& words) {
    // Looks for the shipped word anywhere in a text, so a name inside a longer sentence is caught
    // as well. An empty entry in the shipped lists would be found at position 0 of every text and
    // fail.
    for (const std::string& shipped : shippedWords())
        for (const std::string& w : words) EXPECT_EQ(w.find(shipped), std::string::npos) << w << " holds " << shipped;
}

// Compares whole texts, unlike the search above: "Follower 1" is not held by a list that has only
// "Follower 1 lit the match".
bool holds(const std::vector<std::string>& words, const std::string& w) {
    return std::find(words.begin(), words.end(), w) != words.end();
}

TEST_F(Endings, TheFlamingCardShowsTheStorysFollowerAndPost) {
    for (int f : {1, 4, 6}) {
        SCOPED_TRACE(f);
        start<FireEndingScene>(kScreenFireEnding, kScreenHome, f);
        // One second in, well before the card leaves at 6.5 s.
        until(1);
        auto words = wordsOnScreen(screen);
        std::string name = "Follower " + std::to_string(f);
        EXPECT_TRUE(holds(words, name));
        EXPECT_TRUE(holds(words, "@follower_" + std::to_string(f)));
        EXPECT_TRUE(holds(words, name + " lit the match"));
        EXPECT_TRUE(holds(words, name + " 燒起來了。"));  // the game's words around the story's name
        EXPECT_TRUE(holds(words, "炎上"));
        expectNoShippedWord(words);
    }
}

TEST_F(Endings, TheEndRollNamesTheStorysCast) {
    set(keys::showEndRoll, true);
    // The words are read right after the start. The names need not have rolled into view, since
    // the walk asks only whether a node is visible.
    start<EndRollScene>(kScreenEndRoll, kScreenMail, 6);
    auto words = wordsOnScreen(screen);
    for (int f = 1; f <= 6; ++f) {
        EXPECT_TRUE(holds(words, "Follower " + std::to_string(f)));
        EXPECT_TRUE(holds(words, "@follower_" + std::to_string(f)));
    }
    EXPECT_FALSE(holds(words, "Follower 7"));  // who arrives after it
    EXPECT_TRUE(holds(words, "登場人物"));
    expectNoShippedWord(words);
}

// ---------------------------------------------------------------- end roll

TEST_F(Endings, TheFirstEndRollBringsFollowerSevenAndSaysSo) {
    set(keys::timeLine(0), std::string("01/0101000000011767225100"));
    set(keys::timeLine(1), std::string("01/0101000000111767225200"));
    set(keys::timeLineIndex, 2);
    // With two entries stored and the count at 2, follower 7's post must be added as entry 2 and
    // raise the count to 3, leaving the earlier ones in place.
    start<EndRollScene>(kScreenEndRoll, kScreenMail, 6);
    EXPECT_FALSE(screen->mTouchListener);  // the roll takes no taps
    until(kRollEnd - 0.1);
    EXPECT_TRUE(dialogs().empty());
    // Nothing of follower 7 is stored while the roll still runs; the arrival belongs to its end.
    EXPECT_EQ(get(keys::replyLineIndex(7)), 0);
    until(kRollEnd + 0.1);
    EXPECT_EQ(get(keys::replyLineIndex(7)), 1);
    std::string thread = get(keys::replyLine(7, 0));
    // The thread and the timeline get different tmeets of follower 7: 070200000 here, 070700000 in
    // the timeline entry below.
    EXPECT_EQ(getTmeetNo(thread), "070200000");
    EXPECT_EQ(getViewFlag(thread), 1);
    EXPECT_EQ(get(keys::timeLineIndex), 3);
    EXPECT_EQ(getTmeetNo(get(keys::timeLine(2))), "070700000");
    EXPECT_TRUE(get(keys::followerRelease(7)));
    EXPECT_TRUE(get(keys::timelineBadge));
    // Already set while the message is open, so the roll counts as seen before the button is
    // tapped.
    EXPECT_TRUE(get(keys::showEndRoll));
    EXPECT_EQ(dialogs(), std::vector<std::string>{"res/DialogNormal.csb"});
    EXPECT_EQ(dialogText(), "A light comes on at last");
    EXPECT_EQ(effects().back(), 28);
    until(kRollEnd + 5);
    EXPECT_EQ(runningType(), kScreenEndRoll);  // the message waits for its button
    // The first roll leads to the timeline although it was started from the mail screen; the later
    // ones go back where they came from. The frame after the tap lets the scene change take place.
    tap("bg/spriteDialog/btnClose");
    frames(1);
    EXPECT_EQ(runningType(), kScreenTimeline);
}

TEST_F(Endings, ALaterEndRollGoesStraightBack) {
    set(keys::showEndRoll, true);
    for (int from : {kScreenReply, kScreenHome, kScreenMail}) {
        SCOPED_TRACE(from);
        start<EndRollScene>(kScreenEndRoll, from, 6);
        // Differs from each starting screen, so a changed value would be noticed.
        GameManager::getInstance()->mPrevScreenType = kScreenTimeline;
        until(kRollEnd + 0.1);
        EXPECT_EQ(runningType(), from);
        EXPECT_EQ(GameManager::getInstance()->mPrevScreenType, kScreenTimeline);
        EXPECT_TRUE(dialogs().empty());
        // No thread and no timeline entry: a later roll does not bring the follower a second time.
        EXPECT_EQ(get(keys::replyLineIndex(7)), 0);
        EXPECT_EQ(get(keys::timeLineIndex), 0);
    }
}

TEST_F(Endings, AnEndRollWithFollowerSevenAlreadyHereOnlySaysSo) {
    set(keys::followerRelease(7), true);
    // The follower is released but the roll is not marked as seen, so neither the first run's
    // arrival nor the later run's straight way back applies.
    start<EndRollScene>(kScreenEndRoll, kScreenMail, 6);
    until(kRollEnd + 0.1);
    EXPECT_EQ(dialogs(), std::vector<std::string>{"res/DialogNormal.csb"});
    // Unlike in the first run, the mark is still unset while the message is open, and thread,
    // timeline and badge stay untouched.
    EXPECT_FALSE(get(keys::showEndRoll));
    EXPECT_EQ(get(keys::replyLineIndex(7)), 0);
    EXPECT_EQ(get(keys::timeLineIndex), 0);
    EXPECT_FALSE(get(keys::timelineBadge));
}

// ---------------------------------------------------------------- true ending

class TrueEnding : public Endings {
protected:
    // Which of the five texts show, as "04" for texts 0 and 4.
    std::string pages() const {
        // Digits are added in rising order, so the result can be compared as a plain text whatever
        // order the pages appeared in.
        std::string out;
        for (int i = 0; i < 5; ++i)
            if (shown("oda_clear_text_0" + std::to_string(i))) out += char('0' + i);
        return out;
    }
};

TEST_F(TrueEnding, ThePagesAreTheStorys) {
    start<TrueEndingScene>(kScreenTrueEnding, kScreenReply);
    const char* pages[] = {"Page zero", "Page one", "Page two", "Page three"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::dynamic_pointer_cast<eng::Label>(node("oda_clear_text_0" + std::to_string(i)))->getString(), pages[i]);
    // The fifth text is a node with two labels below it: the closing words come from the story,
    // the hint to tap from the game.
    EXPECT_EQ(std::dynamic_pointer_cast<eng::Label>(node("oda_clear_text_04/labelThanks"))->getString(), "The last words");
    EXPECT_EQ(std::dynamic_pointer_cast<eng::Label>(node("oda_clear_text_04/labelTap"))->getString(), "輕觸畫面");
}

TEST_F(TrueEnding, ThreeTapsTurnThePagesThenTheLastTextFadesInAndTheFourthTapLeaves) {
    start<TrueEndingScene>(kScreenTrueEnding, kScreenReply);
    // Set to a screen that is neither the starting one nor the timeline, to show at the end that
    // leaving does not change it.
    GameManager::getInstance()->mPrevScreenType = kScreenHome;
    EXPECT_EQ(pages(), "0");
    until(0.05);
    tapScreen();  // taps count from 0.1 s
    EXPECT_EQ(pages(), "0");
    until(0.15);
    tapScreen();
    EXPECT_EQ(pages(), "1");
    tapScreen();
    EXPECT_EQ(pages(), "2");
    tapScreen();
    EXPECT_EQ(pages(), "3");
    EXPECT_FALSE(screen->mTouchListener);  // locked from the last page on
    // All three taps were made at 0.15 s with no frame between them, so the third one's time is
    // also the first one's.
    const double third = 0.15;
    struct Row {
        double after;
        const char* pages;
        int lastOpacity;  // 0: not shown; -1: fading in, above 0 and below 255
        bool listening;   // and so the tap made at that moment leaves
    };
    // The rows stand 0.05 s on either side of each change: the last text appears 1.5 s after the
    // third tap, is fully opaque by 3.0 s, and taps count again from 3.1 s.
    const Row rows[] = {
        {1.45, "3", 0, false},
        {1.55, "34", -1, false},
        {2.95, "34", -1, false},
        {3.05, "34", 255, false},
        {3.15, "34", 255, true},
    };
    for (const Row& r : rows) {
        until(third + r.after);
        SCOPED_TRACE(testing::Message() << r.after << " s after the third tap");
        EXPECT_EQ(pages(), r.pages);
        int opacity = node("oda_clear_text_04")->getOpacity();
        // Halfway through the fade only the bounds are checked. A row with 0 needs no check here,
        // because pages already shows that the text is absent.
        if (r.lastOpacity < 0) {
            EXPECT_GT(opacity, 0);
            EXPECT_LT(opacity, 255);
        } else if (r.lastOpacity > 0) {
            EXPECT_EQ(opacity, r.lastOpacity);
        }
        EXPECT_EQ(bool(screen->mTouchListener), r.listening);
        // Tapped in every row: the first four taps must be lost, and only the last one, made with
        // the listener back, replaces the scene.
        tapScreen();
        frames(1);
        EXPECT_EQ(sceneReplaced(), r.listening);
    }
    // The first completed true ending: the timeline, once and for all.
    EXPECT_TRUE(get(keys::showTrueEnd));
    // Started from the reply screen, yet it leads to the timeline, because showTrueEnd was not set
    // when the ending began.
    EXPECT_EQ(runningType(), kScreenTimeline);
    EXPECT_EQ(GameManager::getInstance()->mPrevScreenType, kScreenHome);
}

TEST_F(TrueEnding, ALaterTrueEndingGoesBackWhereItStarted) {
    set(keys::showTrueEnd, true);
    for (int from : {kScreenReply, kScreenHome}) {
        SCOPED_TRACE(from);
        start<TrueEndingScene>(kScreenTrueEnding, from);
        GameManager::getInstance()->mPrevScreenType = kScreenTimeline;
        // Past the first 0.1 s, in which taps are not taken.
        until(0.2);
        for (int i = 0; i < 3; ++i) tapScreen();
        // The last tap is taken from 0.2 + 3.1 = 3.3 s on, so 3.5 s is late enough for it to
        // leave.
        until(3.5);
        tapScreen();
        frames(1);
        EXPECT_EQ(runningType(), from);
        EXPECT_EQ(GameManager::getInstance()->mPrevScreenType, kScreenTimeline);
        EXPECT_TRUE(get(keys::showTrueEnd));
    }
}

TEST_F(TrueEnding, ItIsCountedAsPlayed) {
    start<TrueEndingScene>(kScreenTrueEnding, kScreenReply);
    // The calls are read straight after the start, before any tap, so the play is counted on
    // opening the ending and not on finishing it.
    auto calls = host.callTexts();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "trackEvent(\"ユーザ情報\", \"プレイ状況\", \"トゥルーエンド\")");
}

}  // namespace
