// Follower outcomes: the chain release, the gauge's clamping and its one-percent steps, the
// restart of a story, and taking a reply back before and after its answer; the rules on a bare
// store, what the player sees on a screen.
#include <gtest/gtest.h>

#include <tuple>

#include "engine/sqlite_store.hpp"
#include "engine/ui_progress_bar.hpp"
#include "logic/follower_outcomes.hpp"
#include "support/reply_screen.hpp"
#include "support/rule_world.hpp"

using namespace state;

namespace {

// Cases that need an open screen, where an outcome is read both from the store and from the nodes
// on show. The two helpers only read, so they can stand between any two steps of a case.
class FollowerOutcomes : public tmtest::ReplyScreenTest {
protected:
    // The timeline entries of follower f with that tmeet number, as their view flags, oldest first.
    std::vector<int> viewFlags(int f, int classId, int branch, int index) {
        std::vector<int> out;
        // Both the follower and the tmeet number must match. A tmeet posted twice gives two flags
        // in posting order, so {1, 0} means that the earlier post still shows and the later one
        // was withdrawn.
        for (auto& c : timeline())
            if (getCharaId(c) == f && getTmeetNo(c) == buildTmeetNo(f, classId, branch, index))
                out.push_back(getViewFlag(c));
        return out;
    }
    int visibleButtons() {
        int n = 0;
        // isVisible counts as 1 or 0. All three buttons are looked up by name even when the set
        // has one choice, so an unused button must stay in the bar, hidden, and not be removed.
        for (int i = 0; i < 3; ++i) n += button("btnChoice0" + std::to_string(i))->isVisible();
        return n;
    }
};

}  // namespace

// Cases without a screen: they call the logic functions straight on the store and pass the
// fixture's own clock and settings.
class FollowerRules : public tmtest::RuleWorld {};

TEST_F(FollowerRules, ChainReleasesTheNextFollowerAtItsBranchOnly) {
    struct Row {
        int current, branch, released;  // 0: nobody
    };
    // The first four rows are the links of the chain, 1 to 2 to 3 to 4 to 5, each with its own
    // branch. The others pair a follower with a branch that belongs to somebody else: branch 3
    // releases for follower 1, but not for 2 or 7.
    const Row rows[] = {{1, 3, 2}, {2, 2, 3}, {3, 10, 4}, {4, 6, 5}, {2, 3, 0}, {1, 2, 0}, {5, 6, 0}, {7, 3, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE("follower " + std::to_string(r.current) + " at branch " + std::to_string(r.branch));
        // One store serves all rows, so the flags and threads of the row before are wiped here. A
        // follower left released would count as already out, and an old thread would spoil the
        // size check below.
        for (int f = 2; f <= 7; ++f) set(*store, keys::followerRelease(f), false);
        for (int f = 2; f <= 7; ++f) set(*store, keys::replyLineIndex(f), 0);
        set(*store, keys::timelineBadge, false);
        // The timeline is not wiped between rows; this index marks where the posts of this row
        // begin.
        int before = get(*store, keys::timeLineIndex);
        EXPECT_EQ(logic::releaseChain(*store, clock, r.current, r.branch), r.released);
        // Checks every flag and not just the expected one: for {1, 3, 2} follower 2 must be out
        // and 3 to 7 still locked. With released at 0 no flag may be set.
        for (int f = 2; f <= 7; ++f) EXPECT_EQ(get(*store, keys::followerRelease(f)), f == r.released) << f;
        if (!r.released) {
            EXPECT_EQ(get(*store, keys::timeLineIndex), before);
            EXPECT_FALSE(get(*store, keys::timelineBadge));
            continue;
        }
        ASSERT_EQ(thread(r.released).size(), 1u);
        EXPECT_EQ(getTmeetNo(thread(r.released)[0]), buildTmeetNo(r.released, kClassThread, 0, 0));
        EXPECT_EQ(getTmeetNo(get(*store, keys::timeLine(before))), buildTmeetNo(r.released, kClassFirst, 0, 0))
            << "the first tmeet, then the follower's special tmeets";
        EXPECT_TRUE(get(*store, keys::timelineBadge));
        EXPECT_TRUE(get(*store, keys::headerBackBadge));

        // Already out: nothing happens.
        int after = get(*store, keys::timeLineIndex);
        EXPECT_EQ(logic::releaseChain(*store, clock, r.current, r.branch), 0);
        EXPECT_EQ(get(*store, keys::timeLineIndex), after);
        EXPECT_EQ(thread(r.released).size(), 1u);
    }
}

// The screen's chain release brings the follower's crowd and their special tmeets after the first tmeet.
TEST_F(FollowerOutcomes, AChainReleaseOnTheScreenBringsTheFollowersCrowd) {
    open(kScreenReply, 1);
    int before = get(*store, keys::timeLineIndex);
    // The argument is the branch; the follower comes from the open screen. Follower 1 at branch 3
    // is the first link of the chain, so follower 2 is released.
    screen->followerRelease(3);
    EXPECT_TRUE(get(*store, keys::followerRelease(2)));
    std::vector<std::string> posted = timeline();
    // Asks for at least two new entries, the first tmeet and one special. Without this the loop
    // below could pass without looking at a single entry, and reading posted[before] could run
    // past the end.
    ASSERT_GT(posted.size(), size_t(before) + 1);
    EXPECT_EQ(getTmeetNo(posted[before]), buildTmeetNo(2, kClassFirst, 0, 0));
    for (size_t k = before + 1; k < posted.size(); ++k) EXPECT_EQ(getClassId(posted[k]), kClassSpecial) << k;
    // The number of unflushed writes is known only to the SQLite store, hence the cast; a store of
    // another kind gives null and stops the case at the assertion.
    auto* save = dynamic_cast<eng::SqliteStore*>(&*store);
    ASSERT_TRUE(save);
    EXPECT_EQ(save->pendingCount(), 0u) << "the release is stored";
}

// The release out of turn happens once: a second call finds the follower in the talk list and
// leaves the thread, with the player's replies since, as it is.
TEST_F(FollowerRules, ATalkListReleaseHappensOnlyOnce) {
    EXPECT_TRUE(logic::releaseOutOfTurn(*store, clock, 3));
    ASSERT_EQ(thread(3).size(), 1u);
    EXPECT_TRUE(get(*store, keys::followerAddTalklist(3)));
    // The reply makes the thread differ from a freshly released one, so a second release that
    // wrote the opening line anew would be caught by the comparison with `before`.
    appendReplyLine(*store, 3, newTmeetCode(clock, 3, kClassReply, 0, 1));
    set(*store, keys::timelineBadge, false);
    store->flush();
    const std::vector<std::string> before = thread(3);

    EXPECT_FALSE(logic::releaseOutOfTurn(*store, clock, 3));
    EXPECT_EQ(thread(3), before);
    EXPECT_FALSE(get(*store, keys::timelineBadge)) << "nothing new to announce";
    EXPECT_FALSE(logic::releaseOutOfTurn(*store, clock, 0));
    EXPECT_FALSE(get(*store, keys::timelineBadge)) << "follower 0 is nobody";
}

TEST_F(FollowerRules, GaugeStaysBetweenZeroAndHundred) {
    struct Row {
        float stored;
        int fireFlag;
        float expected;
    };
    // Flag 2 adds 5, flag 1 adds 2, flag 0 takes 5 and an unknown flag such as 7 changes nothing.
    // The fraction is dropped, not rounded: 57.9 + 2 = 59.9 becomes 59. Clamping comes after the
    // sum: 98 + 5 = 103 becomes 100, and -10 + 5 = -5 becomes 0.
    const Row rows[] = {{98, 2, 100}, {3, 0, 0}, {40, 1, 42}, {40, 2, 45}, {40, 0, 35}, {57.9f, 1, 59},
                        {50, 7, 50},  {120, 1, 100}, {-10, 2, 0}, {99, 1, 100}, {100, 2, 100}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.stored) + " with fire_flag " + std::to_string(r.fireFlag));
        set(*store, keys::followerFireGauge(3), r.stored);
        // `from` reports the stored value as it was, even outside the range: for the row with 120
        // it is 120, while `to` and the store hold the clamped 100.
        logic::GaugeMove move = logic::moveFireGauge(*store, 3, r.fireFlag);
        EXPECT_FLOAT_EQ(move.from, r.stored);
        EXPECT_FLOAT_EQ(move.to, r.expected);
        EXPECT_FLOAT_EQ(get(*store, keys::followerFireGauge(3)), r.expected);
    }
}

// The bar follows the stored gauge, even when the pick left it unchanged.
TEST_F(FollowerOutcomes, MovingTheGaugeOnTheScreenStoresItAndStartsTheBar) {
    open(kScreenReply, 3);
    for (auto [stored, fireFlag, expected] : {std::tuple{40.f, 2, 45.f}, std::tuple{50.f, 7, 50.f}}) {
        SCOPED_TRACE(fireFlag);
        set(*store, keys::followerFireGauge(3), stored);
        // Clears the schedule that the pass before left behind; otherwise the check below could
        // succeed without this call having started the bar.
        screen->unschedule("updateFireGagueAnimation");
        screen->updateFireGauge(fireFlag);
        EXPECT_FLOAT_EQ(get(*store, keys::followerFireGauge(3)), expected);
        EXPECT_TRUE(screen->isScheduled("updateFireGagueAnimation"));
    }
}

TEST_F(FollowerOutcomes, BarMovesOnePercentPerStepAndStopsAtTheStoredGauge) {
    set(*store, keys::followerFireGauge(2), 40.0f);
    // The gauge is stored before the screen opens and the bar is built, because the bar takes its
    // first percentage from the store.
    open(kScreenReply, 2);
    screen->createFireGauge();
    auto bar = screen->mFireGauge;
    ASSERT_TRUE(bar);
    EXPECT_EQ(screen->getChildByTag(2004)->getPosition(), (eng::Vec2{630, 991}));
    EXPECT_FLOAT_EQ(bar->getPercentage(), 40);
    screen->updateFireGauge(2);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 40) << "the bar trails the stored 45";
    // Steps at 0.1 s, then every 0.05 s: frames 6, 9, 12, 15, 18.
    const std::pair<int, float> checks[] = {{5, 40}, {1, 41}, {2, 41}, {1, 42}, {8, 44}, {1, 45}, {60, 45}};
    // The counts add up to frames 5, 6, 8, 9, 17, 18 and 78, at 60 frames a second. At frame 17
    // the steps of frames 6, 9, 12 and 15 are done, which gives 44; frame 18 brings the last one.
    // The 60 frames after it show that the bar does not run past 45.
    for (auto [n, shown] : checks) {
        frames(n);
        EXPECT_FLOAT_EQ(bar->getPercentage(), shown) << "after " << eng::Director::get().frames() << " frames";
    }
    EXPECT_FALSE(screen->isScheduled("updateFireGagueAnimation"));

    // Down from 45 to 40: the same steps the other way.
    screen->updateFireGauge(0);
    // The first step again waits 0.1 s, or six frames; the next four come at frames 9, 12, 15 and
    // 18 and reach 40.
    frames(6);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 44);
    frames(12);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 40);

    // A story's start gauge may hold a fraction; the bar still comes to rest on the whole number.
    set(*store, keys::followerFireGauge(2), 12.5f);
    screen->createFireGauge();
    bar = screen->mFireGauge;
    screen->updateFireGauge(1);  // 12.5 is stored as 14
    // Whole steps from 12.5 would pass 13.5 and 14.5 and miss 14, so the stop can't rest on the
    // bar being exactly equal after a full step. Thirty frames leave time for nine steps, enough
    // for an overshoot to show.
    frames(30);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 14);
    EXPECT_FALSE(screen->isScheduled("updateFireGagueAnimation"));
}

TEST_F(FollowerRules, RestartCutsTheThreadAndKeepsTheRecords) {
    set(*store, keys::followerRelease(4), true);
    set(*store, keys::followerClear(4), true);
    set(*store, keys::followerClearNow(4), true);
    set(*store, keys::followerBlock(4), true);
    set(*store, keys::followerFireGauge(4), 77.0f);
    set(*store, keys::replyTime(4), 2);
    // The lines come after the opening line at index 0, so the thread has four lines before the
    // restart.
    writeThread(4, {{kClassReply, 0, 0}, {kClassThread, 0, 1}, {kClassReply, 1, 0}});
    // Moves the clock off its start, so that the new init time can be told from one that was never
    // written.
    clock.away(50);
    logic::restartStory(*store, settings, clock, 4);

    EXPECT_EQ(thread(4).size(), 1u);
    EXPECT_EQ(getTmeetNo(thread(4)[0]), buildTmeetNo(4, kClassThread, 0, 0));
    // A restart erases the cut lines from the store. Taking a reply back differs: it only shortens
    // the thread and leaves the old line to be overwritten.
    EXPECT_FALSE(store->has(keys::replyLine(4, 1).name));
    // The state of the current run, block and clearNow, is reset, while clear, the release and the
    // reply time outlive the restart.
    EXPECT_FALSE(get(*store, keys::followerBlock(4)));
    EXPECT_FALSE(get(*store, keys::followerClearNow(4)));
    EXPECT_TRUE(get(*store, keys::followerClear(4))) << "the record stays";
    EXPECT_TRUE(get(*store, keys::followerRelease(4)));
    EXPECT_EQ(get(*store, keys::replyTime(4)), 2);
    EXPECT_FLOAT_EQ(get(*store, keys::followerFireGauge(4)), 40) << "the story's start value";
    EXPECT_EQ(get(*store, keys::followerInitTime(4)), kEpoch + 50);
}

TEST_F(FollowerOutcomes, RestartOffTheThreadOnlyChangesTheStore) {
    set(*store, keys::followerFireGauge(4), 77.0f);
    open(kScreenTalk, 1);
    writeThread(4, {{kClassReply, 0, 0}, {kClassThread, 0, 1}, {kClassReply, 1, 0}});
    eng::Clock::get().away(50);
    screen->retryFollower(4);

    EXPECT_EQ(thread(4).size(), 1u);
    EXPECT_FLOAT_EQ(get(*store, keys::followerFireGauge(4)), 40) << "the story's start value";
    EXPECT_EQ(get(*store, keys::followerInitTime(4)), kEpoch + 50);
    auto* save = dynamic_cast<eng::SqliteStore*>(&*store);
    ASSERT_TRUE(save);
    EXPECT_EQ(save->pendingCount(), 0u) << "the restart is stored";
    // The screen was opened for follower 1; the restart makes follower 4 the current one but does
    // not move to another screen.
    EXPECT_EQ(GameManager::getInstance()->mFollowerId, 4);
    EXPECT_EQ(GameManager::getInstance()->mScreenType, kScreenTalk) << "off the thread, only the store changes";
}

// Taking back: before its answer one line goes; after it, the answer too with its own special
// tmeets; a block is lifted; a thread of only the opening line has nothing to take back.
TEST_F(FollowerRules, TakingBackAReplyCutsTheThreadToTheLineItAnswered) {
    struct Row {
        const char* what;
        std::vector<std::array<int, 3>> lines;
        bool taken;
        int kept;
    };
    // `kept` counts the opening line. In the third row the thread has four lines and ends with an
    // unanswered reply, so only that one goes and three stay; in the second the answer goes with
    // its reply and one stays.
    const Row rows[] = {
        {"before the answer", {{kClassReply, 0, 1}}, true, 1},
        {"after the answer", {{kClassReply, 0, 1}, {kClassThread, 0, 1}}, true, 1},
        {"a later reply", {{kClassReply, 0, 1}, {kClassThread, 0, 1}, {kClassReply, 1, 0}}, true, 3},
        {"nothing but the opening", {}, false, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        set(*store, keys::replyLineIndex(1), 0);
        writeThread(1, r.lines);
        set(*store, keys::followerBlock(1), true);
        set(*store, keys::followerFireGauge(1), 38.0f);
        set(*store, keys::replyTime(1), 3);
        // Taken before the cut, so n - 1 is still the index of the last old line afterwards.
        const int n = int(thread(1).size());

        logic::TakeBack back = logic::takeBackReply(*store, settings, 1);
        EXPECT_EQ(back.taken, r.taken);
        EXPECT_EQ(back.kept, r.kept);
        EXPECT_EQ(int(thread(1).size()), r.kept);
        // The block is set for every row beforehand. With no reply to take back it must survive,
        // so the call may not clear it before it has found a reply.
        EXPECT_EQ(get(*store, keys::followerBlock(1)), !r.taken) << "a block goes with its reply";
        EXPECT_FLOAT_EQ(get(*store, keys::followerFireGauge(1)), 38) << "the gauge keeps the pick's change";
        EXPECT_EQ(get(*store, keys::replyTime(1)), 3) << "the wait is not touched";
        if (!r.taken) continue;
        EXPECT_TRUE(store->has(keys::replyLine(1, n - 1).name)) << "left to be overwritten by the next reply";
        ASSERT_TRUE(back.branch) << "the same choices again";
        // After the cut the last line is the one the reply had answered, and it decides the
        // choices: the opening line, index 0, offers branch 0, and the answer with index 1 offers
        // branch 1.
        EXPECT_EQ(*back.branch, getTmeetIndex(thread(1).back()) == 0 ? 0 : 1);
    }
}

TEST_F(FollowerRules, TakingBackAnAnsweredReplyWithdrawsOnlyItsOwnSpecialTmeets) {
    // The same special tmeets, posted earlier by the release, then by the answer.
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j) appendTimeLine(*store, newTmeetCode(clock, 1, kClassSpecial, 0, j));
    // The thread now ends with an answer that brings two specials, so the newest two of the four
    // timeline entries count as its own. They are not erased: their view flag drops to 0 and the
    // entries keep their places.
    writeThread(1, {{kClassReply, 0, 0}, {kClassThread, 0, 1}});
    logic::takeBackReply(*store, settings, 1);
    std::vector<int> flags;
    for (auto& c : timeline()) flags.push_back(getViewFlag(c));
    EXPECT_EQ(flags, (std::vector<int>{1, 1, 0, 0})) << "only the answer's own, the newest";
}

TEST_F(FollowerOutcomes, TakingBackAReplyBeforeItsAnswerRemovesOneLine) {
    open(kScreenReply, 1);
    writeThread(1, {});
    screen->createReplyBar(0, choiceSet(1, 0));
    choose(1);
    seconds(2.2);  // the fire effect has run
    ASSERT_FALSE(blocked());
    ASSERT_EQ(thread(1).size(), 2u);
    // Read after the pick, so the comparison below shows that taking back does not undo the pick's
    // own move.
    float gauge = get(*store, keys::followerFireGauge(1));
    int wait = get(*store, keys::replyTime(1));

    screen->retryFollowerReply(1);
    EXPECT_EQ(thread(1).size(), 1u);
    EXPECT_TRUE(store->has(keys::replyLine(1, 1).name)) << "left to be overwritten by the next reply";
    EXPECT_FLOAT_EQ(get(*store, keys::followerFireGauge(1)), gauge) << "the gauge keeps the pick's change";
    EXPECT_EQ(get(*store, keys::replyTime(1)), wait) << "the wait is not touched";
    EXPECT_EQ(screen->mMainList->getItems().size(), 1u);
    EXPECT_EQ(visibleButtons(), 3) << "the same choices again";
    EXPECT_TRUE(button("btnChoice00")->isEnabled());
    EXPECT_TRUE(loggedLine("resend dialog"));
}

TEST_F(FollowerOutcomes, TakingBackAnAnsweredReplyWithdrawsItsSpecialTmeets) {
    open(kScreenReply, 1);
    screen->mobFollowerRelease(1);  // the same special tmeets, posted earlier by the release
    writeThread(1, {});
    screen->createReplyBar(0, choiceSet(1, 0));
    choose(0);
    // Calls for the answer directly instead of letting the reply's wait run out.
    screen->addReplyTmeet(1);  // the answer with its two special tmeets
    seconds(2.2);
    ASSERT_EQ(thread(1).size(), 3u);
    EXPECT_EQ(viewFlags(1, kClassSpecial, 0, 0), (std::vector<int>{1, 1}));
    EXPECT_EQ(visibleButtons(), 1) << "the answer offers its own set";

    screen->retryFollowerReply(1);
    EXPECT_EQ(thread(1).size(), 1u);
    EXPECT_EQ(viewFlags(1, kClassSpecial, 0, 0), (std::vector<int>{1, 0})) << "only the answer's own";
    EXPECT_EQ(viewFlags(1, kClassSpecial, 0, 1), (std::vector<int>{1, 0}));
    EXPECT_EQ(visibleButtons(), 3);
    EXPECT_EQ(screen->mMainList->getItems().size(), 1u);
}

TEST_F(FollowerOutcomes, TakingBackABlockOffersTheSameChoicesAgain) {
    open(kScreenReply, 1);
    writeThread(1, {});
    screen->createReplyBar(0, choiceSet(1, 0));
    choose(2);
    screen->addReplyTmeet(1);
    // The game over dialog of a blocked reply comes 3 s after the answer; 3.1 s gets past it and
    // the screen is free again.
    seconds(3.1);
    ASSERT_TRUE(get(*store, keys::followerBlock(1)));

    screen->retryFollowerReply(1);
    EXPECT_FALSE(get(*store, keys::followerBlock(1)));
    EXPECT_EQ(thread(1).size(), 1u);
    EXPECT_EQ(visibleButtons(), 3);
    while (screen->getChildByTag(1005)) screen->removeChildByTag(1005);  // the player closes the dialogs
    // Index 1 still holds the old reply with position 2 at this point; the new pick must land on
    // it, not behind it.
    choose(0);
    EXPECT_EQ(getTmeetNo(thread(1)[1]), buildTmeetNo(1, kClassReply, 0, 0)) << "the next reply overwrites";
}
