// The reply engine: the reply bar's layout, the tutorial's end at the first open, the posting
// groups by reply count, a block, the normal and flaming ends of each kind of follower, the
// answer and the resend offer's chance; the rules on a bare store, what the player sees on a screen.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "engine/sprite.hpp"
#include "engine/sqlite_store.hpp"
#include "engine/ui_progress_bar.hpp"
#include "frame/tl_layout.hpp"
#include "logic/reply_engine.hpp"
#include "support/reply_screen.hpp"
#include "support/rule_world.hpp"

using namespace state;

namespace {

class ReplyEngine : public tmtest::ReplyScreenTest {};
class ReplyRules : public tmtest::RuleWorld {};

// The picture a choice button carries beside its text; empty when none.
std::string hintOf(const eng::Button& b) {
    // The loop returns the first sprite among the children, so the picture is found by its type
    // and not by a tag or a name.
    for (auto& c : b.getChildren())
        if (auto s = std::dynamic_pointer_cast<eng::Sprite>(c)) return s->getSource();
    return "";
}

// Takes the first label child's string. A button without a label gives an empty string, so a
// missing text shows up as a failed comparison and not as a bad pointer.
std::string textOf(const eng::Button& b) {
    for (auto& c : b.getChildren())
        if (auto l = std::dynamic_pointer_cast<eng::Label>(c)) return l->getString();
    return "";
}

}  // namespace

// Builds bars of different sizes in turn on one screen, so each check also covers what the bar
// before it left behind. The first argument of createReplyBar is the branch, and choiceSet takes
// the follower and that same branch.
TEST_F(ReplyEngine, BarShowsThreeChoicesWithHintsOrOneInTheMiddle) {
    open(kScreenReply, 1);
    screen->createReplyBar(0, choiceSet(1, 0));
    ASSERT_TRUE(screen->mReplyBar);
    EXPECT_EQ(screen->getChildByTag(2003), screen->mReplyBar);
    // A height of 100 divides closed from open in these tests: at or below it the panel counts as
    // closed, above it as open.
    EXPECT_FALSE(screen->mChoicePanel->getPositionY() > 100) << "the panel starts closed";
    const char* hints[] = {"hint_down.png", "hint_up.png", "hint_block.png"};
    for (int i = 0; i < 3; ++i) {
        auto b = button("btnChoice0" + std::to_string(i));
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(hintOf(*b), hints[i]) << i;
    }
    // Copied now, because the next createReplyBar replaces the bar and btnChoice01 is hidden in
    // the new one.
    eng::Vec2 middle = button("btnChoice01")->getPosition();

    // A set of one: only position 0, where the middle button sits; the player's name in its text.
    set(*store, keys::userName, "ほむら");
    // The user name is stored before the bar is built, so the finished text can carry it: the
    // label must read "Hi" followed by that name.
    screen->createReplyBar(3, choiceSet(1, 3));
    auto& children = screen->getChildren();
    // Counts the nodes tagged 2003 instead of asking getChildByTag, which hands back a single node
    // and would not reveal an old bar left beside the new one.
    EXPECT_EQ(std::count_if(children.begin(), children.end(), [](auto& n) { return n->getTag() == 2003; }), 1)
        << "the new bar replaces the old one";
    auto only = button("btnChoice00");
    // A lone choice keeps the name btnChoice00 but sits where btnChoice01 sat in the bar of three.
    // The other two buttons still exist and are only invisible, so they can be looked up by name.
    EXPECT_TRUE(only->isVisible());
    EXPECT_EQ(only->getPosition(), middle);
    EXPECT_EQ(textOf(*only), "Hi ほむら");
    EXPECT_EQ(hintOf(*only), "hint_up_02.png");
    EXPECT_FALSE(button("btnChoice01")->isVisible());
    EXPECT_FALSE(button("btnChoice02")->isVisible());

    // An end choice has no hint.
    screen->createReplyBar(1, choiceSet(1, 1));
    EXPECT_EQ(hintOf(*button("btnChoice00")), "");
}

// Taps the open button twice. The first tap must store the end of the tutorial and release
// followers 1 to 5; the second must only close the panel.
TEST_F(ReplyEngine, FirstOpenEndsTheTutorialAndLaterOnesOnlyMoveThePanel) {
    set(*store, keys::tutorialEnd, false);
    open(kScreenReply, 1);
    writeThread(1, {});
    screen->createReplyBar(0, choiceSet(1, 0));
    // The arrow is put on the bar by hand under tag 300, so that the first tap has something to
    // remove.
    screen->mReplyBar->addChild(screen->getArrow(180), 6, 300);

    tap(button("btnOpen"));
    EXPECT_TRUE(get(*store, keys::tutorialEnd));
    EXPECT_FALSE(screen->mReplyBar->getChildByTag(300)) << "the arrow goes";
    // Each of the five threads must hold exactly one line. Follower 1's was written by writeThread
    // above, which puts an opening line even for an empty list; the other four get theirs from the
    // release. That is also why the talk list flag is expected from follower 2 on.
    for (int f = 1; f <= 5; ++f) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(get(*store, keys::followerRelease(f)));
        ASSERT_EQ(thread(f).size(), 1u);
        EXPECT_EQ(getClassId(thread(f)[0]), kClassThread);
        EXPECT_EQ(get(*store, keys::followerAddTalklist(f)), f > 1);
    }
    // Follower 1's crowd (11, 12, 18), and with followers 2 to 5 theirs; follower 6's stays away.
    for (int m : {11, 12, 13, 14, 15, 16, 18, 19}) EXPECT_TRUE(get(*store, keys::mobFollowerRelease(m))) << m;
    EXPECT_FALSE(get(*store, keys::mobFollowerRelease(17)));
    EXPECT_FALSE(get(*store, keys::followerRelease(6)));
    // This differs from a release in the middle of the story, where a pick that frees follower 2
    // also posts that follower's kClassFirst tmeet, as the PickRules rows check.
    for (auto& code : timeline()) EXPECT_NE(getClassId(code), kClassFirst) << "no first tmeet is posted: " << code;

    // The panel slides, so its height is read only after 0.3 s of screen time; right after the tap
    // it may still be on its way.
    seconds(0.3);
    EXPECT_GT(screen->mChoicePanel->getPositionY(), 100) << "open";
    // Taken after the first tap's release and before the second tap, so any post the second tap
    // added would show as a higher index.
    int posts = get(*store, keys::timeLineIndex);
    tap(button("btnOpen"));
    seconds(0.3);
    EXPECT_LE(screen->mChoicePanel->getPositionY(), 100) << "closed again";
    EXPECT_EQ(get(*store, keys::timeLineIndex), posts) << "nothing is released twice";
}

// Checks the group at the borders of each range. For follower 1 the pairs 5 and 6, 10 and 11, 12
// and 13, 17 and 18 each straddle a change. The value -99 is expected between and after the
// numbered groups, and for followers 0, 6 and 8 with no replies. Follower 3 has a gap inside group
// 2: 14 gives 2, 15 and 16 give -99, and 17 gives 2 again.
TEST_F(ReplyRules, PostingGroupFollowsTheNumberOfReplies) {
    struct Row {
        int follower, replies, group;
    };
    const Row rows[] = {
        {1, 0, 0},  {1, 5, 0},  {1, 6, 1},  {1, 10, 1},  {1, 11, -99}, {1, 12, -99}, {1, 13, 2},  {1, 17, 2},
        {1, 18, -99}, {2, 10, 0}, {2, 11, 1}, {2, 19, 1}, {2, 20, -99}, {3, 4, 0},  {3, 5, 1},  {3, 14, 2},
        {3, 15, -99}, {3, 16, -99}, {3, 17, 2}, {3, 18, 2}, {3, 19, -99}, {4, 5, 0}, {4, 6, -99}, {4, 7, 1},
        {4, 8, 1},  {4, 9, 2},  {4, 18, 2}, {4, 19, -99}, {5, 4, 0},  {5, 12, 1}, {5, 13, -99}, {5, 14, -99},
        {5, 15, 2}, {5, 18, 2}, {5, 19, -99}, {6, 0, -99}, {6, 3, -99}, {7, 5, 0}, {7, 6, 1}, {7, 8, 1},
        {7, 9, -99}, {8, 0, -99}, {0, 0, -99},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("follower " + std::to_string(r.follower) + ", " + std::to_string(r.replies) + " replies");
        // Only the player's lines count: every reply here is followed by an answer.
        set(*store, keys::replyLineIndex(r.follower), 0);
        // Each entry is a line's class, branch and position, the same three parts buildTmeetNo
        // takes after the follower.
        std::vector<std::array<int, 3>> lines;
        for (int i = 0; i < r.replies; ++i) {
            lines.push_back({kClassReply, 0, 0});
            lines.push_back({kClassThread, 0, 1});
        }
        // With the line index back at 0 the thread is written afresh, so a row doesn't add to the
        // one before it. For 13 replies that makes 26 lines after the opening one, and replyNumber
        // must still say 13.
        writeThread(r.follower, lines);
        EXPECT_EQ(logic::replyNumber(*store, r.follower), r.replies);
        EXPECT_EQ(logic::currentTmeetIndex(*store, r.follower), r.group);
    }
}

// Follows a block through its whole course: the pick stores the block and holds the screen, the
// answer arrives, and about three seconds later the hold ends and the dialog opens.
TEST_F(ReplyEngine, BlockHoldsTheScreenUntilTheAnswerBringsTheGameOverDialog) {
    open(kScreenReply, 1);
    writeThread(1, {});
    screen->createReplyBar(0, choiceSet(1, 0));
    choose(2);

    EXPECT_TRUE(get(*store, keys::followerBlock(1)));
    EXPECT_EQ(get(*store, keys::replyTime(1)), 3);
    // Two lines: the opening one from writeThread and the player's reply. The reply's number is
    // built from the follower, the class, the branch and the picked position, here branch 0 and
    // position 2.
    ASSERT_EQ(thread(1).size(), 2u);
    EXPECT_EQ(getTmeetNo(thread(1)[1]), buildTmeetNo(1, kClassReply, 0, 2));
    // The list has just one item although the thread has two lines, because the opening line was
    // written straight to the store and got no cell.
    EXPECT_EQ(screen->mMainList->getItems().size(), 1u) << "the reply's cell";
    EXPECT_TRUE(blocked());
    EXPECT_FALSE(button("btnChoice00")->isEnabled());
    EXPECT_FALSE(button("btnOpen")->isEnabled());
    EXPECT_FALSE(host.calls().empty());
    EXPECT_EQ(host.calls().back().text(), "trackEvent(\"ユーザ情報\", \"プレイ状況\", \"ブロック！フォロワー01 選択肢:02\")");

    seconds(0.3);
    EXPECT_LE(screen->mChoicePanel->getPositionY(), 100) << "the pick closes the panel";
    seconds(2.2);
    EXPECT_TRUE(blocked()) << "still held while the answer is on its way";
    // The test brings the answer itself instead of running down the wait stored in replyTime.
    screen->addReplyTmeet(1);
    ASSERT_EQ(thread(1).size(), 3u);
    EXPECT_EQ(getTmeetNo(thread(1)[2]), buildTmeetNo(1, kClassThread, 0, 2));
    // Kept to compare after the dialog: the same pointer then means that no other bar was built in
    // the meantime.
    auto bar = screen->mReplyBar;
    // 2.9 s and then 0.2 s bracket the moment of release, which must fall between 2.9 and 3.1 s
    // after the answer. The dialog must not open while the screen is still held.
    seconds(2.9);
    EXPECT_TRUE(blocked());
    EXPECT_TRUE(dialogs().empty());
    seconds(0.2);
    EXPECT_FALSE(blocked());
    EXPECT_EQ(dialogs(), (std::vector<std::string>{"res/DialogGameOver.csb"}));
    EXPECT_EQ(screen->mReplyBar, bar) << "no new choices after a block";
}

// The pick decides the gauge and stores it with its reply line and its wait, flushed together; the
// fire effect only shows it: the bar starts moving when the picture has reached the gauge.
TEST_F(ReplyEngine, APickStoresItsGaugeAtOnceAndTheBarFollowsTheEffect) {
    set(*store, keys::followerFireGauge(1), 33.0f);
    open(kScreenReply, 1);
    writeThread(1, {});
    screen->createFireGauge();
    screen->createReplyBar(0, choiceSet(1, 0));
    choose(1);  // fire_flag 2
    EXPECT_FLOAT_EQ(get(*store, keys::followerFireGauge(1)), 38);
    EXPECT_EQ(get(*store, keys::replyTime(1)), 3);
    EXPECT_EQ(thread(1).size(), 2u);
    // pendingCount belongs to the SQLite store and not to the interface the tests otherwise use,
    // hence the cast; the ASSERT stops the test before a null pointer is used.
    auto* save = dynamic_cast<eng::SqliteStore*>(&*store);
    ASSERT_TRUE(save);
    EXPECT_EQ(save->pendingCount(), 0u) << "the pick is one finished group";

    auto bar = screen->mFireGauge;
    // At 2.0 s the store and the bar disagree on purpose: the store says 38 and the bar 33. Code
    // that needs the true gauge in this time must read the store.
    seconds(2.0);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 33) << "the picture is still on its way";
    seconds(0.5);  // 2.1 s of effect, then five steps from 0.1 s on
    EXPECT_FLOAT_EQ(bar->getPercentage(), 38);
    EXPECT_FLOAT_EQ(get(*store, keys::followerFireGauge(1)), 38) << "the effect adds nothing more";
}

namespace {

struct EndRow {
    const char* what;
    int follower;
    float gauge;
    int screenAfter;      // the screen type a second after the pick
    bool endDialog;       // the end dialog is open then
    bool flaming;
};

class EndOfStory : public tmtest::ReplyScreenTest, public testing::WithParamInterface<EndRow> {};

}  // namespace

// Checks one ending in two stages: first the records, which must be there right after the pick,
// then the screen or dialog, which comes about a second later.
TEST_P(EndOfStory, ReachesItsScreenOrDialogWithItsRecords) {
    const EndRow& r = GetParam();
    const int f = r.follower;
    set(*store, keys::followerFireGauge(f), r.gauge);
    // Puts followers 1 to 4 in flames beforehand, so that follower 5's flaming end is the fifth
    // and sets the mystery notice.
    if (f == 5)
        for (int other = 1; other <= 4; ++other) set(*store, keys::followerFire(other), true);
    open(kScreenReply, f);
    writeThread(f, {});
    screen->createFireGauge();
    screen->createReplyBar(1, choiceSet(f, 1));
    int posts = get(*store, keys::timeLineIndex);
    choose(0);

    EXPECT_EQ(get(*store, keys::followerClear(f)), !r.flaming);
    EXPECT_EQ(get(*store, keys::followerClearNow(f)), !r.flaming);
    EXPECT_EQ(get(*store, keys::followerFire(f)), r.flaming);
    EXPECT_EQ(get(*store, keys::followerFireNow(f)), r.flaming);
    EXPECT_EQ(get(*store, keys::replyTime(f)), 0) << "an end starts no wait";
    // The crowd talks about a flaming follower but 7; follower 1's goodbye brings two specials.
    std::vector<std::string> posted = timeline();
    // timeLineIndex was read before the pick and serves as the number of older posts. Dropping
    // that many from the front leaves only what the pick added.
    posted.erase(posted.begin(), posted.begin() + posts);
    std::vector<std::string> expected;
    if (r.flaming && f != 7) {
        expected.push_back(buildTmeetNo(f, kClassEndMob, 0, 0));
    } else if (f == 1) {
        expected.push_back(buildTmeetNo(f, kClassSpecial, 0, 0));
        expected.push_back(buildTmeetNo(f, kClassSpecial, 0, 1));
    }
    // Only the tmeet numbers are compared, in posting order, so follower 1's two specials must
    // come as 0 and then 1.
    std::vector<std::string> numbers;
    for (auto& c : posted) numbers.push_back(getTmeetNo(c));
    EXPECT_EQ(numbers, expected);
    // The fifth of followers 1 to 5 to flame, follower 6 still locked, announces follower 6.
    EXPECT_EQ(get(*store, keys::followerMysteryNotice), f == 5 && r.flaming);
    EXPECT_EQ(get(*store, keys::followerBlock(6)), f == 6 && !r.flaming);

    // 0.95 s and then 0.1 s bracket the change: at 0.95 s the reply screen is still there and
    // held, at 1.05 s the ending or the dialog must have come.
    seconds(0.95);
    EXPECT_EQ(GameManager::getInstance()->mScreenType, kScreenReply);
    EXPECT_TRUE(blocked());
    seconds(0.1);
    auto* gm = GameManager::getInstance();
    EXPECT_EQ(gm->mScreenType, r.screenAfter);
    if (r.screenAfter != kScreenReply) {
        EXPECT_EQ(gm->mEndingReturnType, kScreenReply);
        EXPECT_EQ(gm->mPrevScreenType, 0) << "an ending leaves the previous screen alone";
    } else {
        // An ending that stays on this screen must give the input back, or the player could not
        // use the dialog.
        EXPECT_FALSE(blocked());
    }
    EXPECT_EQ(dialogs(), r.endDialog ? std::vector<std::string>{"res/DialogEnd.csb"} : std::vector<std::string>{});
    EXPECT_EQ(screen->mEndRollPending, f == 6 && !r.flaming);
}

// The border between the ends lies at 60: a gauge of 59 ends normally and 60 in flames. Follower 7
// turns the usual outcome round: the normal end leaves for a scene of its own, and the flaming one
// stays on the reply screen with the dialog.
INSTANTIATE_TEST_SUITE_P(
    Ends, EndOfStory,
    testing::Values(EndRow{"normal at 59", 1, 59, kScreenReply, true, false},
                    EndRow{"flaming at 60", 1, 60, kScreenFireEnding, false, true},
                    EndRow{"fifth to flame", 5, 80, kScreenFireEnding, false, true},
                    EndRow{"mail follower's normal end", 6, 10, kScreenReply, true, false},
                    EndRow{"follower 7 normal: the true ending", 7, 59, kScreenTrueEnding, false, false},
                    EndRow{"follower 7 flaming: the end dialog", 7, 60, kScreenReply, true, true}),
    [](const testing::TestParamInfo<EndRow>& i) {
        std::string n = i.param.what;
        // GoogleTest takes only letters, digits and underscores in these names, so "normal at 59"
        // becomes "normal_at_59". Two rows must not end up with the same name. The cast matters
        // because isalnum is undefined for negative char values.
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

// The line is a plain list item and not a tmeet, so it is checked through the list: its height,
// its text, its grey colour and its share in the total height.
TEST_F(ReplyEngine, MailFollowersNormalEndAddsTheNoMoreMailLine) {
    open(kScreenReply, 6);
    writeThread(6, {});
    screen->createReplyBar(1, choiceSet(6, 1));
    choose(0);
    auto& items = screen->mMainList->getItems();
    ASSERT_EQ(items.size(), 2u) << "the reply, then the line";
    auto line = std::dynamic_pointer_cast<TlLayout>(items.back());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->getContentSize().height, 70);
    auto label = std::dynamic_pointer_cast<eng::Label>(line->getChildren().at(0));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getString(), "今後將無法傳送訊息給他。");
    EXPECT_EQ(label->getColor(), (eng::Color3B{140, 140, 140}));
    // mListHeight is kept apart from the items, so an item added without updating it would make
    // this sum differ.
    EXPECT_FLOAT_EQ(screen->mListHeight, float(TlLayout::sumHeights(items))) << "the list's height counts the line";
}

namespace {

using logic::PickKind;
using logic::PickScene;
using logic::ResendChance;

// One pick and its full outcome. The number in released is the follower the pick sets free, with 0
// for nobody. stored and shown are separate because a row may let the bar lag behind the store.
struct PickRow {
    const char* what;
    int follower, branch, position;
    float stored, shown;  // the stored gauge and the gauge the bar shows
    PickKind kind;
    float gaugeTo;
    PickScene scene;
    bool endDialog, retry, endRoll;
    ResendChance resend;
    int released;
};

class PickRules : public tmtest::RuleWorld, public testing::WithParamInterface<PickRow> {};

}  // namespace

// What a pick stores and what it tells the screen to show; all of it is one flushed group.
TEST_P(PickRules, StoresItsOutcomeInOneGroupAndSaysWhatToShow) {
    const PickRow& r = GetParam();
    const int f = r.follower;
    set(*store, keys::followerFireGauge(f), r.stored);
    if (f == 5)
        for (int other = 1; other <= 4; ++other) set(*store, keys::followerFire(other), true);
    writeThread(f, {});
    int posts = get(*store, keys::timeLineIndex);
    const eng::Value& picked = choice(f, r.branch, r.position);
    // The stored gauge and the shown one go in by different ways: the first through the store, the
    // second as the last argument. In the row "the bar decides" 70 is stored and 59 shown; the end
    // is normal, as 59 is under 60, and the stored 70 stays.
    logic::PickOutcome out = logic::resolvePick(*store, settings, clock, f, r.branch, r.position, picked, r.shown);

    auto* save = dynamic_cast<eng::SqliteStore*>(&*store);
    ASSERT_TRUE(save);
    EXPECT_EQ(save->pendingCount(), 0u) << "the pick is one finished group";
    ASSERT_EQ(thread(f).size(), 2u);
    EXPECT_EQ(thread(f)[1], out.line);
    EXPECT_EQ(getTmeetNo(out.line), buildTmeetNo(f, kClassReply, r.branch, r.position));
    EXPECT_EQ(out.kind, r.kind);
    EXPECT_FLOAT_EQ(out.gaugeFrom, r.stored);
    EXPECT_FLOAT_EQ(out.gaugeTo, r.gaugeTo);
    EXPECT_FLOAT_EQ(get(*store, keys::followerFireGauge(f)), r.gaugeTo);
    EXPECT_EQ(out.block, r.kind == PickKind::Block);
    // The stored flag covers more than out.block: follower 6's normal end also blocks the
    // follower, yet out.block stays false there, so the screen doesn't treat it as a block pick.
    EXPECT_EQ(get(*store, keys::followerBlock(f)), r.kind == PickKind::Block || (f == 6 && r.kind == PickKind::NormalEnd));
    EXPECT_EQ(out.scene, r.scene);
    EXPECT_EQ(out.endDialog, r.endDialog);
    EXPECT_EQ(out.endDialogRetry, r.retry);
    EXPECT_EQ(out.endRoll, r.endRoll);
    EXPECT_EQ(out.noMoreMail, r.endRoll);
    EXPECT_EQ(out.resend, r.resend);
    EXPECT_EQ(out.released, r.released);
    EXPECT_EQ(get(*store, keys::followerRelease(2)), r.released == 2);

    const bool end = r.kind == PickKind::NormalEnd || r.kind == PickKind::FlamingEnd;
    const bool flaming = r.kind == PickKind::FlamingEnd;
    // waitSet and the stored wait must agree: 3 after a fire or block pick, 0 after an end, since
    // no answer follows an end.
    EXPECT_EQ(out.waitSet, !end);
    EXPECT_EQ(get(*store, keys::replyTime(f)), end ? 0 : 3) << "an end starts no wait";
    EXPECT_EQ(get(*store, keys::followerClear(f)), end && !flaming);
    EXPECT_EQ(get(*store, keys::followerClearNow(f)), end && !flaming);
    EXPECT_EQ(get(*store, keys::followerFire(f)), flaming);
    EXPECT_EQ(get(*store, keys::followerFireNow(f)), flaming);
    // The crowd talks about a flaming follower but 7; follower 1's goodbye brings two specials.
    std::vector<std::string> numbers;
    std::vector<std::string> posted = timeline();
    for (size_t k = posts; k < posted.size(); ++k) numbers.push_back(getTmeetNo(posted[k]));
    std::vector<std::string> expected;
    // The cases exclude one another in this order: a flaming end, follower 1's goodbye, then a
    // release. Flaming follower 7 falls through them all and posts nothing.
    if (flaming && f != 7) {
        expected.push_back(buildTmeetNo(f, kClassEndMob, 0, 0));
    } else if (end && f == 1) {
        expected.push_back(buildTmeetNo(f, kClassSpecial, 0, 0));
        expected.push_back(buildTmeetNo(f, kClassSpecial, 0, 1));
    } else if (r.released) {
        expected.push_back(buildTmeetNo(r.released, kClassFirst, 0, 0));
    }
    EXPECT_EQ(numbers, expected);
    // The fifth of followers 1 to 5 to flame, follower 6 still locked, announces follower 6.
    EXPECT_EQ(get(*store, keys::followerMysteryNotice), f == 5 && flaming);
}

// The fire rows show three step sizes: 40 to 35, 33 to 38, and 40 to 42 on the branch that also
// releases follower 2. A block leaves the gauge at 40, and the ends leave it as stored. The resend
// offer is tied to the effect or the block, so an end has none.
INSTANTIATE_TEST_SUITE_P(
    Picks, PickRules,
    testing::Values(
        PickRow{"cool it", 1, 0, 0, 40, 40, PickKind::Fire, 35, PickScene::None, false, false, false,
                ResendChance::AfterEffect, 0},
        PickRow{"stoke it", 1, 0, 1, 33, 33, PickKind::Fire, 38, PickScene::None, false, false, false,
                ResendChance::AfterEffect, 0},
        PickRow{"block", 1, 0, 2, 40, 40, PickKind::Block, 40, PickScene::None, false, false, false,
                ResendChance::AfterBlock, 0},
        PickRow{"release branch", 1, 3, 0, 40, 40, PickKind::Fire, 42, PickScene::None, false, false, false,
                ResendChance::AfterEffect, 2},
        PickRow{"normal at 59", 1, 1, 0, 59, 59, PickKind::NormalEnd, 59, PickScene::None, true, true, false,
                ResendChance::None, 0},
        PickRow{"the bar decides", 1, 1, 0, 70, 59, PickKind::NormalEnd, 70, PickScene::None, true, true, false,
                ResendChance::None, 0},
        PickRow{"flaming at 60", 1, 1, 0, 60, 60, PickKind::FlamingEnd, 60, PickScene::FireEnding, false, false,
                false, ResendChance::None, 0},
        PickRow{"fifth to flame", 5, 1, 0, 80, 80, PickKind::FlamingEnd, 80, PickScene::FireEnding, false, false,
                false, ResendChance::None, 0},
        PickRow{"mail follower's normal end", 6, 1, 0, 10, 10, PickKind::NormalEnd, 10, PickScene::None, true,
                false, true, ResendChance::None, 0},
        PickRow{"follower 7 normal: the true ending", 7, 1, 0, 59, 59, PickKind::NormalEnd, 59,
                PickScene::TrueEnding, false, false, false, ResendChance::None, 0},
        PickRow{"follower 7 flaming: the end dialog", 7, 1, 0, 60, 60, PickKind::FlamingEnd, 60, PickScene::None,
                true, true, false, ResendChance::None, 0}),
    [](const testing::TestParamInfo<PickRow>& i) {
        std::string n = i.param.what;
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

namespace {

// before leaves out the follower who flames now. Four entries therefore make this flame the fifth,
// and three make it the fourth.
struct FlameRow {
    const char* what;
    int follower;           // goes up in flames now
    std::vector<int> before;  // of followers 1 to 5, those already in flames
    bool sixReleased;
    bool announced;
};

// GoogleTest finds this function through the type's namespace and prints the row's name in a
// failure; without it the message would show the struct's raw bytes. It has to stay in the same
// namespace as FlameRow.
void PrintTo(const FlameRow& r, std::ostream* os) { *os << r.what; }

class LastOfTheFirstFive : public tmtest::RuleWorld, public testing::WithParamInterface<FlameRow> {};

}  // namespace

// Whichever of followers 1 to 5 goes up in flames last announces follower 6, once: not the fourth
// to flame, nor the fifth once follower 6 is already there.
TEST_P(LastOfTheFirstFive, AnnouncesFollowerSix) {
    const FlameRow& r = GetParam();
    for (int other : r.before) set(*store, keys::followerFire(other), true);
    set(*store, keys::followerRelease(6), r.sixReleased);
    set(*store, keys::followerFireGauge(r.follower), 80.f);
    writeThread(r.follower, {});
    // 80 is given both as the stored and as the shown gauge, well over the border of 60, so branch
    // 1 ends in flames for each follower.
    logic::PickOutcome out =
        logic::resolvePick(*store, settings, clock, r.follower, 1, 0, choice(r.follower, 1, 0), 80);
    // Fatal on purpose: the rows that expect no announcement would otherwise pass even if the pick
    // had not ended in flames at all.
    ASSERT_EQ(out.kind, PickKind::FlamingEnd);
    EXPECT_EQ(get(*store, keys::followerMysteryNotice), r.announced);
}

// The first five rows let each follower be the last in turn, so a rule tied to follower 5 alone
// would fail four of them. The next two stop at four flames, and the last has all five but
// follower 6 already released.
INSTANTIATE_TEST_SUITE_P(
    Flames, LastOfTheFirstFive,
    testing::Values(FlameRow{"follower 1 last", 1, {2, 3, 4, 5}, false, true},
                    FlameRow{"follower 2 last", 2, {1, 3, 4, 5}, false, true},
                    FlameRow{"follower 3 last", 3, {1, 2, 4, 5}, false, true},
                    FlameRow{"follower 4 last", 4, {1, 2, 3, 5}, false, true},
                    FlameRow{"follower 5 last", 5, {1, 2, 3, 4}, false, true},
                    FlameRow{"follower 5 fourth", 5, {1, 2, 4}, false, false},
                    FlameRow{"follower 2 fourth", 2, {3, 4, 5}, false, false},
                    FlameRow{"follower 3 last, 6 already there", 3, {1, 2, 4, 5}, true, false}),
    [](const testing::TestParamInfo<FlameRow>& i) {
        std::string n = i.param.what;
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

// The answer to the last reply: its line, its special tmeets, the next choice set, or, after a
// block, none; nothing when no reply waits for one.
TEST_F(ReplyRules, AnAnswerAddsItsLineItsSpecialsAndOffersTheNextSet) {
    // answer is the index the reply leads to, and next is empty when no further choice set is
    // offered, which is different from offering set 0.
    struct Row {
        const char* what;
        int branch, position;
        int answer;  // the answer's tmeet index
        bool block, specials;
        std::optional<int> next;
    };
    const Row rows[] = {
        {"cool it", 0, 0, 1, false, true, 1},
        {"insult", 0, 2, 2, true, false, std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        set(*store, keys::replyLineIndex(1), 0);
        set(*store, keys::timelineBadge, false);
        // The thread ends with a reply and no answer, which is the state in which addAnswer owes
        // one. The answer then becomes the third line, after the opening line and the reply.
        writeThread(1, {{kClassReply, r.branch, r.position}});
        int posts = get(*store, keys::timeLineIndex);
        logic::AnswerOutcome out = logic::addAnswer(*store, settings, clock, 1);
        EXPECT_TRUE(out.owed);
        ASSERT_EQ(thread(1).size(), 3u);
        EXPECT_EQ(thread(1)[2], out.line);
        EXPECT_EQ(getTmeetNo(out.line), buildTmeetNo(1, kClassThread, 0, r.answer));
        EXPECT_EQ(out.block, r.block);
        EXPECT_EQ(out.specials, r.specials);
        EXPECT_EQ(out.nextBranch, r.next);
        EXPECT_EQ(get(*store, keys::timeLineIndex) - posts, r.specials ? 2 : 0);
        // The badge was cleared at the start of the row. Without that, the first row's specials
        // would leave it on and the insult row, which posts none, would fail.
        EXPECT_EQ(get(*store, keys::timelineBadge), r.specials);

        // Answered already: nothing more comes.
        logic::AnswerOutcome again = logic::addAnswer(*store, settings, clock, 1);
        // The thread's last line is now an answer, so the second call must report nothing owed and
        // leave the three lines as they are.
        EXPECT_FALSE(again.owed);
        EXPECT_EQ(thread(1).size(), 3u);
    }
}

namespace {

// A seed whose first roll of 1-100 is `roll`.
uint32_t seedRolling(int roll) {
    // Tries seeds from 0 upwards until the first draw fits: a draw ending in 09 gives 9 + 1 = 10.
    // roll must lie between 1 and 100, or no seed fits and the loop doesn't end. The formula has
    // to match the way the clock rolls, or the seeds would yield other numbers there.
    for (uint32_t s = 0;; ++s)
        if (int(std::mt19937(s)() % 100) + 1 == roll) return s;
}

}  // namespace

// The resend offer comes when the roll is at most the chance; a configured 0 falls back to the
// game's own 10 percent, or 30 after a block.
TEST_F(ReplyRules, ResendOfferComesWithinItsChance) {
    struct Row {
        int roll, configured;
        bool afterBlock, comes;
    };
    // The first four rows sit on both sides of the fallback chances: 10 comes and 11 doesn't, and
    // after a block 30 comes and 31 doesn't. The rows with 50 show a configured chance replacing
    // both: 31 now comes without a block, and 51 fails after one.
    const Row rows[] = {{10, 0, false, true}, {11, 0, false, false}, {30, 0, true, true}, {31, 0, true, false},
                        {31, 50, false, true}, {51, 50, true, false}, {100, 100, false, true}, {1, 1, true, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE("roll " + std::to_string(r.roll) + " against " + std::to_string(r.configured));
        // Seeded anew for each row, because seedRolling only promises the first roll after a seed.
        clock.seed(seedRolling(r.roll));
        EXPECT_EQ(logic::resendOfferComes(clock, r.configured, r.afterBlock), r.comes);
    }
}
