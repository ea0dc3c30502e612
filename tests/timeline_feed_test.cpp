// The timeline feed: the 30-second rhythm, which kind of post a draw makes, the re-post of a first
// tmeet at the 29/30 boundary, mob and special-tmeet releases, and the rebuild's filters and cap.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/ui_list_view.hpp"
#include "frame/tl_layout.hpp"
#include "logic/feed_rules.hpp"
#include "support/feed_world.hpp"

using namespace state;
using tmtest::kNewYear;

namespace {

// Drives the feed through the screen class Common and reads the outcome back from the save store.
// A post is appended at the stored count, so position 0 is the oldest and count - 1 the newest,
// while the shown lists run from newest to oldest. Tests that need a clean start for each case
// make a TempStore per round and point Platform at it; the other Feed tests use the fixture's
// store. Where chance decides, the clock is seeded right before the post.
class Feed : public tmtest::FeedWorld {
protected:
    std::string entry(int position) { return get(*store, keys::timeLine(position)); }
    int entries() { return get(*store, keys::timeLineIndex); }
};

// A seed whose first draw falls on `value` mod 100.
uint32_t seedDrawing(uint32_t value) {
    // Tries seeds from 0 upwards. `value` has to be below 100, or no remainder ever matches and
    // the search finds nothing. The result is of use only while the clock's first draw equals that
    // of a std::mt19937 with the same seed.
    for (uint32_t s = 0;; ++s)
        if (std::mt19937(s)() % 100 == value) return s;
}

}  // namespace

TEST(FeedRules, TheDrawSplitsSixtyThirtyFiveFive) {
    using logic::FeedKind;
    // The rows stand on both sides of each boundary: 0 to 59 is a follower, 60 to 94 a mob, 95 to
    // 99 a promotion. 100 shows the remainder starting over.
    const std::pair<uint32_t, FeedKind> rows[] = {
        {0, FeedKind::Follower},   {59, FeedKind::Follower},      {60, FeedKind::Mob},
        {94, FeedKind::Mob},       {95, FeedKind::Promotion},     {99, FeedKind::Promotion},
        {100, FeedKind::Follower}, {4294967295u, FeedKind::Promotion},  // ...95: unsigned, mod 100
    };
    for (auto [draw, kind] : rows) EXPECT_EQ(logic::feedKind(draw), kind) << draw;
}

TEST_F(Feed, TheSeededDrawDecidesWhoPosts) {
    set(*store, keys::followerRelease(1), true);
    set(*store, keys::followerClearNow(1), true);  // follower 1 posts its after-the-end tmeets
    set(*store, keys::mobFollowerRelease(11), true);
    Common screen;
    struct Row {
        uint32_t first;
        int classId;
    };
    for (Row row : {Row{0, kClassEnd}, Row{59, kClassEnd}, Row{60, kClassMob}, Row{94, kClassMob},
                    Row{95, kClassAd}, Row{99, kClassAd}}) {
        // Seeding comes directly before the post, because only the first draw after it is known; a
        // draw taken in between would shift the choice of kind.
        eng::Clock::get().seed(seedDrawing(row.first));
        int before = entries();
        screen.addTimeLineTmeet();
        ASSERT_EQ(entries(), before + 1) << row.first;
        // The count before the post is the position of the new entry.
        std::string c = entry(before);
        EXPECT_EQ(getClassId(c), row.classId) << row.first;
        int author = row.classId == kClassEnd ? 1 : row.classId == kClassMob ? 11 : getTmeetIndex(c) + 1;
        EXPECT_EQ(getCharaId(c), author) << c;  // a promotion by element i is account i + 1
        EXPECT_EQ(getTmeetPostSec(c), kNewYear);
    }
    // An ordinary feed post leaves the badge off; the re-post of a first tmeet, tested below,
    // turns it on.
    EXPECT_FALSE(get(*store, keys::timelineBadge));
}

TEST_F(Feed, APostComesOnEveryThirtiethTickAfterTheTutorial) {
    set(*store, keys::mobFollowerRelease(11), true);
    set(*store, keys::followerRelease(1), true);
    set(*store, keys::followerClearNow(1), true);
    Common screen;
    // More than thirty ticks, so a countdown that ran during the tutorial would have posted by
    // now.
    for (int i = 0; i < 40; ++i) screen.secCountDown(1);
    EXPECT_EQ(entries(), 0) << "the feed waits for the tutorial";
    // Asks for the raw key, to show that the countdown was not even written, whatever value a read
    // of it would give.
    EXPECT_FALSE(store->has("tl_tmeet_time"));

    set(*store, keys::tutorialEnd, true);
    // The forty earlier ticks do not count: the countdown starts at 30, so 29 ticks leave it at 1,
    // and the next one posts and sets it back to 30.
    for (int i = 1; i <= 29; ++i) screen.secCountDown(1);
    EXPECT_EQ(entries(), 0);
    EXPECT_EQ(get(*store, keys::tlTmeetTime), 1);
    screen.secCountDown(1);
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(get(*store, keys::tlTmeetTime), 30);
}

TEST_F(Feed, AFirstTmeetIsPostedAgainOnceThirtyPostsStandAboveIt) {
    struct Row {
        const char* what;
        int follower;
        int newer;      // posts above the first tmeet
        int byBlocker;  // of which by follower 4, who has blocked the player
        bool opened;    // the player has opened the follower's thread
        bool released;
        int reposted;
    };
    const Row rows[] = {
        {"29 posts above: still in sight", 2, 29, 0, false, true, 0},
        {"30 posts above: out of sight", 2, 30, 0, false, true, 2},
        {"a blocker's posts do not count", 2, 30, 1, false, true, 0},
        {"31 with one by a blocker", 2, 31, 1, false, true, 2},
        {"the thread has been opened", 2, 40, 0, true, true, 0},
        {"follower 6 never", 6, 40, 0, false, true, 0},
        {"not released", 2, 40, 0, false, false, 0},
        {"follower 7", 7, 30, 0, false, true, 7},
    };
    for (const Row& row : rows) {
        // A store per row keeps one row's posts and badges out of the next. The screen below is
        // declared after it and so is destroyed before it.
        TempStore s;
        Platform::get().store = &*s;
        set(*s, keys::followerRelease(row.follower), row.released);
        set(*s, keys::followerAddTalklist(row.follower), row.opened);
        set(*s, keys::followerBlock(4), true);
        appendTimeLine(*s, code(row.follower, kClassFirst));
        // The blocker's posts come first, directly above the first tmeet, and mob 11 writes the
        // rest. With 31 newer and 1 by the blocker, 30 count and the tmeet is posted again; with
        // 30 and 1, only 29 count and it is not.
        for (int i = 0; i < row.newer; ++i) appendTimeLine(*s, code(i < row.byBlocker ? 4 : 11, kClassMob));
        s->flush();
        EXPECT_EQ(logic::throughTmeetFollower(*s), row.reposted) << row.what;

        Common screen;
        screen.addThroughTmeet();
        int n = get(*s, keys::timeLineIndex);
        // The first tmeet itself, the newer posts, and one more if it was posted again. The old
        // entry stays where it was, so a re-post adds to the count.
        ASSERT_EQ(n, 1 + row.newer + (row.reposted ? 1 : 0)) << row.what;
        EXPECT_EQ(get(*s, keys::timelineBadge), row.reposted != 0) << row.what;
        EXPECT_EQ(get(*s, keys::headerBackBadge), row.reposted != 0) << row.what;
        if (row.reposted) {
            std::string top = get(*s, keys::timeLine(n - 1));
            // Compares follower, class, branch and index only, since the new entry is a post of
            // its own with its own time.
            EXPECT_EQ(getTmeetNo(top), buildTmeetNo(row.follower, kClassFirst, 0, 0)) << row.what;
            EXPECT_EQ(getViewFlag(top), 1);
            EXPECT_EQ(logic::throughTmeetFollower(*s), 0) << "once back at the top it is in sight";
        }
    }
}

TEST_F(Feed, ReleasingAFollowerReleasesItsMobsAndItsLastSpecialGroup) {
    // Indexed by follower: entry 0 is a filler, and follower 7 brings no mobs. Mobs 11 to 19 are
    // all checked for each follower, so one released too many fails as well as one missing.
    const std::set<int> mobs[] = {{}, {11, 12, 18}, {13}, {14, 19}, {15}, {16}, {17}, {}};
    for (int f = 1; f <= 7; ++f) {
        TempStore s;
        Platform::get().store = &*s;
        Common screen;
        screen.mobFollowerRelease(f);
        for (int m = 11; m <= 19; ++m)
            EXPECT_EQ(get(*s, keys::mobFollowerRelease(m)), mobs[f].count(m) == 1) << f << " mob " << m;
        int n = get(*s, keys::timeLineIndex);
        ASSERT_EQ(n, f == 7 ? 0 : 2) << f;  // the story's last group of each holds two
        // The group has to be posted in story order, index 0 below index 1.
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(getTmeetNo(get(*s, keys::timeLine(i))), buildTmeetNo(f, kClassSpecial, 0, i)) << f;
    }
}

TEST_F(Feed, TheRebuildLeavesOutWhatMustNotShowAndKeepsThirty) {
    // Follower 2 starts over five seconds before the clock's time. Position 0 lies before that
    // moment and position 7 exactly on it; both are left out, so a post must be later than the
    // restart to show.
    const int64_t restart = kNewYear - 5;
    set(*store, keys::followerInitTime(2), int(restart));
    set(*store, keys::followerFireNow(3), true);
    set(*store, keys::followerBlock(4), true);
    post(code(2, kClassTmeet, 0, 0, 1, restart - 5));  // 0: before follower 2's restart
    post(code(2, kClassTmeet));                        // 1: shown
    post(code(3, kClassTmeet));                        // 2: a flaming follower's own post
    post(code(3, kClassEndMob));                       // 3: the crowd on its flaming: shown
    post(code(4, kClassTmeet));                        // 4: by a blocker
    post(code(11, kClassMob, 0, 0, 0));                // 5: withdrawn
    post(code(12, kClassMob));                         // 6: shown
    post(code(2, kClassTmeet, 0, 0, 1, restart));      // 7: in the restart's own second
    EXPECT_EQ(logic::shownTimeLine(*store, Common::getSettings()), (std::vector<int>{6, 3, 1}));

    // 31 more, one withdrawn: the 30 visible ones fill the list and push the older ones out.
    std::vector<int> expected;
    // Positions 8 to 38 are 31 posts, and without the withdrawn 20 exactly 30 remain. If the cap
    // counted positions looked at instead of posts shown, the list would stop at 9 and hold only
    // 29.
    for (int p = 8; p <= 38; ++p) post(code(11, kClassMob, 0, 0, p == 20 ? 0 : 1));
    for (int p = 38; p >= 8; --p)
        if (p != 20) expected.push_back(p);
    EXPECT_EQ(logic::shownTimeLine(*store, Common::getSettings()), expected);
}

TEST_F(Feed, TheTimelineListHoldsACellForEachOfTheThirtyNewest) {
    // Each post gets its own second, so that all codes differ and a cell in the wrong place is
    // noticed.
    for (int i = 0; i < 40; ++i) post(code(11, kClassMob, 0, 0, 1, kNewYear + i));
    auto screen = std::make_shared<Common>();
    auto list = eng::ListView::create();
    screen->addChild(list, 0, 2000);
    screen->mMainList = list;
    screen->reloadTimeLine();
    screen->reloadTimeLine();  // a rebuild starts from an empty list
    // Ten of the forty posts fall off the end; a second reload that appended would give 60 cells.
    ASSERT_EQ(list->getItems().size(), 30u);
    for (int i = 0; i < 30; ++i) {
        auto cell = std::dynamic_pointer_cast<TlLayout>(list->getItems()[i]);
        ASSERT_TRUE(cell) << i;
        // Cell 0 shows position 39, the newest, and cell 29 shows position 10.
        EXPECT_EQ(cell->mTmeetCode, entry(39 - i)) << "cell " << i;
    }
}
