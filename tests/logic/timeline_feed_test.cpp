// The timeline feed: the 30-second rhythm, which kind of post a draw makes, the re-post of a first
// tmeet at the 29/30 boundary, mob and special-tmeet releases, and the rebuild's filters and cap.
// The rules run on a save, the feed story and a clock of their own; the screen's tick and its
// timeline list on a screen.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/sqlite_store.hpp"
#include "engine/ui_list_view.hpp"
#include "frame/tl_layout.hpp"
#include "logic/feed_rules.hpp"
#include "support/feed_world.hpp"
#include "support/story_edit.hpp"
#include "support/temp_store.hpp"

using namespace state;
using tmtest::kNewYear;

namespace {

// No screen: the store, the story and the clock are handed to the rules.
class FeedRules : public testing::Test {
protected:
    FeedRules() {
        clock.useSimulated(kNewYear);
        clock.seed(7);
    }
    // A code of the follower's or mob's, posted at `postSec` (the clock's now by default).
    std::string code(int chara, int classId, int branch = 0, int index = 0, int view = 1, int64_t postSec = 0) {
        return buildTmeetCode("01/01", chara, classId, branch, index, view, postSec ? postSec : clock.now());
    }
    void post(const std::string& c) {
        appendTimeLine(*store, c);
        store->flush();
    }
    std::string entry(int position) { return get(*store, keys::timeLine(position)); }
    int entries() { return get(*store, keys::timeLineIndex); }
    // Writes not yet flushed: a rule that promises its flush leaves none.
    static size_t unflushed(eng::Store& save) {
        auto* sqlite = dynamic_cast<eng::SqliteStore*>(&save);
        EXPECT_TRUE(sqlite);
        return sqlite ? sqlite->pendingCount() : 0;
    }
    // One post drawn into `save`; a follower's posting group is `stage`, and the followers asked
    // for it are noted.
    logic::FeedPost addTimeLineTmeet(eng::Store& save, const eng::Value& from, int stage = 0) {
        return logic::addTimeLineTmeet(save, from, clock, [this, stage](int f) {
            stageAsked.push_back(f);
            return stage;
        });
    }

    TempStore store;
    eng::Value story = tmtest::loadStory("feed.plist");
    eng::Clock clock;
    std::vector<int> stageAsked;
};

class Feed : public tmtest::FeedWorld {
protected:
    std::string entry(int position) { return get(*store, keys::timeLine(position)); }
    int entries() { return get(*store, keys::timeLineIndex); }
};

// A seed whose first draw falls on `value` mod 100.
uint32_t seedDrawing(uint32_t value) {
    for (uint32_t s = 0;; ++s)
        if (std::mt19937(s)() % 100 == value) return s;
}

}  // namespace

TEST_F(FeedRules, TheDrawSplitsSixtyThirtyFiveFive) {
    using logic::FeedKind;
    const std::pair<uint32_t, FeedKind> rows[] = {
        {0, FeedKind::Follower},   {59, FeedKind::Follower},      {60, FeedKind::Mob},
        {94, FeedKind::Mob},       {95, FeedKind::Promotion},     {99, FeedKind::Promotion},
        {100, FeedKind::Follower}, {4294967295u, FeedKind::Promotion},  // ...95: unsigned, mod 100
    };
    for (auto [draw, kind] : rows) EXPECT_EQ(logic::feedKind(draw), kind) << draw;
}

TEST_F(FeedRules, TheSeededDrawDecidesWhoPosts) {
    set(*store, keys::followerRelease(1), true);
    set(*store, keys::followerClearNow(1), true);  // follower 1 posts its after-the-end tmeets
    set(*store, keys::mobFollowerRelease(11), true);
    struct Row {
        uint32_t first;
        int classId;
        logic::FeedKind kind;
    };
    using logic::FeedKind;
    for (Row row : {Row{0, kClassEnd, FeedKind::Follower}, Row{59, kClassEnd, FeedKind::Follower},
                    Row{60, kClassMob, FeedKind::Mob}, Row{94, kClassMob, FeedKind::Mob},
                    Row{95, kClassAd, FeedKind::Promotion}, Row{99, kClassAd, FeedKind::Promotion}}) {
        clock.seed(seedDrawing(row.first));
        int before = entries();
        logic::FeedPost posted = addTimeLineTmeet(*store, story);
        ASSERT_EQ(entries(), before + 1) << row.first;
        std::string c = entry(before);
        EXPECT_EQ(posted.code, c) << row.first;
        EXPECT_EQ(posted.kind, row.kind) << row.first;
        EXPECT_EQ(getClassId(c), row.classId) << row.first;
        int author = row.classId == kClassEnd ? 1 : row.classId == kClassMob ? 11 : getTmeetIndex(c) + 1;
        EXPECT_EQ(getCharaId(c), author) << c;  // a promotion by element i is account i + 1
        EXPECT_EQ(posted.author, author) << c;
        EXPECT_EQ(getTmeetPostSec(c), kNewYear);
    }
    EXPECT_FALSE(get(*store, keys::timelineBadge));
    EXPECT_EQ(unflushed(*store), 0u) << "each post is flushed";
    EXPECT_TRUE(stageAsked.empty()) << "a follower after its end posts no group";
}

// A follower's post comes from its current posting group, or from its end tmeets after its normal
// end; with neither to draw from, the draw posts nothing.
TEST_F(FeedRules, AFollowerPostsFromItsGroupOrItsEndOrNotAtAll) {
    struct Row {
        const char* what;
        int follower;
        bool cleared;
        bool endTmeets;  // the story has the follower's "end_tmeet" entry
        int stage;
        int classId;  // -1: nothing posted
        int branch;
    };
    const Row rows[] = {
        {"its current group", 2, false, true, 1, kClassTmeet, 1},
        {"no group now", 2, false, true, -99, -1, 0},
        {"a group with no tmeets", 6, false, true, 0, -1, 0},
        {"after its end", 2, true, true, 0, kClassEnd, 0},
        {"after its end, no end tmeets", 2, true, false, 0, -1, 0},
    };
    for (const Row& row : rows) {
        TempStore s;
        eng::Value edited = story;
        if (!row.endTmeets) tmtest::at(edited, "end_tmeet").mutableArray().resize(1);  // follower 1's only
        stageAsked.clear();
        set(*s, keys::followerRelease(row.follower), true);
        set(*s, keys::followerClearNow(row.follower), row.cleared);
        clock.seed(seedDrawing(0));
        logic::FeedPost posted = addTimeLineTmeet(*s, edited, row.stage);
        EXPECT_EQ(stageAsked, row.cleared ? std::vector<int>{} : std::vector<int>{row.follower}) << row.what;
        int n = get(*s, keys::timeLineIndex);
        if (row.classId < 0) {
            EXPECT_EQ(posted.author, 0) << row.what;
            EXPECT_EQ(posted.code, "") << row.what;
            EXPECT_EQ(n, 0) << row.what;
            continue;
        }
        ASSERT_EQ(n, 1) << row.what;
        EXPECT_EQ(posted.author, row.follower) << row.what;
        EXPECT_EQ(posted.code, get(*s, keys::timeLine(0))) << row.what;
        EXPECT_EQ(getTmeetNo(posted.code), buildTmeetNo(row.follower, row.classId, row.branch, 0)) << row.what;
    }
}

TEST_F(FeedRules, TheCountdownCallsForAPostOnEveryThirtiethTickAfterTheTutorial) {
    for (int i = 0; i < 40; ++i) {
        logic::FeedTick tick = logic::feedTick(*store);
        ASSERT_FALSE(tick.post || tick.countWaits) << "the feed and the waits wait for the tutorial";
    }
    EXPECT_FALSE(store->has("tl_tmeet_time"));

    set(*store, keys::tutorialEnd, true);
    for (int i = 1; i <= 29; ++i) {
        logic::FeedTick tick = logic::feedTick(*store);
        ASSERT_FALSE(tick.post) << i;
        ASSERT_TRUE(tick.countWaits) << i;
    }
    EXPECT_EQ(get(*store, keys::tlTmeetTime), 1);
    EXPECT_TRUE(logic::feedTick(*store).post);
    EXPECT_EQ(get(*store, keys::tlTmeetTime), 30);
    EXPECT_FALSE(logic::feedTick(*store).post);
    EXPECT_EQ(get(*store, keys::tlTmeetTime), 29);
}

TEST_F(FeedRules, AReturnToTheForegroundIsTakenOnce) {
    EXPECT_FALSE(logic::takeForegroundReturn(*store));
    set(*store, keys::willEnterForeground, true);
    EXPECT_TRUE(logic::takeForegroundReturn(*store));
    EXPECT_FALSE(get(*store, keys::willEnterForeground));
    EXPECT_FALSE(logic::takeForegroundReturn(*store));
}

TEST_F(Feed, APostComesOnEveryThirtiethTickAfterTheTutorial) {
    set(*store, keys::mobFollowerRelease(11), true);
    set(*store, keys::followerRelease(1), true);
    set(*store, keys::followerClearNow(1), true);
    Common screen;
    for (int i = 0; i < 40; ++i) screen.secCountDown(1);
    EXPECT_EQ(entries(), 0) << "the feed waits for the tutorial";
    EXPECT_FALSE(store->has("tl_tmeet_time"));

    set(*store, keys::tutorialEnd, true);
    for (int i = 1; i <= 29; ++i) screen.secCountDown(1);
    EXPECT_EQ(entries(), 0);
    EXPECT_EQ(get(*store, keys::tlTmeetTime), 1);
    screen.secCountDown(1);
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(get(*store, keys::tlTmeetTime), 30);
}

TEST_F(FeedRules, AFirstTmeetIsPostedAgainOnceThirtyPostsStandAboveIt) {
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
        TempStore s;
        set(*s, keys::followerRelease(row.follower), row.released);
        set(*s, keys::followerAddTalklist(row.follower), row.opened);
        set(*s, keys::followerBlock(4), true);
        appendTimeLine(*s, code(row.follower, kClassFirst));
        for (int i = 0; i < row.newer; ++i) appendTimeLine(*s, code(i < row.byBlocker ? 4 : 11, kClassMob));
        s->flush();
        EXPECT_EQ(logic::throughTmeetFollower(*s), row.reposted) << row.what;

        logic::ThroughTmeet repost = logic::addThroughTmeet(*s, clock);
        EXPECT_EQ(repost.follower, row.reposted) << row.what;
        int n = get(*s, keys::timeLineIndex);
        ASSERT_EQ(n, 1 + row.newer + (row.reposted ? 1 : 0)) << row.what;
        EXPECT_EQ(get(*s, keys::timelineBadge), row.reposted != 0) << row.what;
        EXPECT_EQ(get(*s, keys::headerBackBadge), row.reposted != 0) << row.what;
        EXPECT_EQ(unflushed(*s), 0u) << row.what;
        if (row.reposted) {
            std::string top = get(*s, keys::timeLine(n - 1));
            EXPECT_EQ(repost.code, top) << row.what;
            EXPECT_EQ(getTmeetPostSec(top), kNewYear) << row.what;
            EXPECT_EQ(getTmeetNo(top), buildTmeetNo(row.follower, kClassFirst, 0, 0)) << row.what;
            EXPECT_EQ(getViewFlag(top), 1);
            EXPECT_EQ(logic::throughTmeetFollower(*s), 0) << "once back at the top it is in sight";
        }
    }
}

TEST_F(FeedRules, ReleasingAFollowerReleasesItsMobsAndItsLastSpecialGroup) {
    const std::set<int> mobs[] = {{}, {11, 12, 18}, {13}, {14, 19}, {15}, {16}, {17}, {}};
    for (int f = 1; f <= 7; ++f) {
        TempStore s;
        logic::MobRelease release = logic::mobFollowerRelease(*s, story, clock, f);
        EXPECT_EQ(std::set<int>(release.mobs.begin(), release.mobs.end()), mobs[f]) << f;
        for (int m = 11; m <= 19; ++m)
            EXPECT_EQ(get(*s, keys::mobFollowerRelease(m)), mobs[f].count(m) == 1) << f << " mob " << m;
        int n = get(*s, keys::timeLineIndex);
        ASSERT_EQ(n, f == 7 ? 0 : 2) << f;  // the story's last group of each holds two
        ASSERT_EQ(int(release.posted.size()), n) << f;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(getTmeetNo(get(*s, keys::timeLine(i))), buildTmeetNo(f, kClassSpecial, 0, i)) << f;
            EXPECT_EQ(release.posted[size_t(i)], get(*s, keys::timeLine(i))) << f;
        }
        EXPECT_EQ(unflushed(*s), 0u) << f;
    }
}

TEST_F(FeedRules, TheRebuildLeavesOutWhatMustNotShowAndKeepsThirty) {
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
    EXPECT_EQ(logic::shownTimeLine(*store, story), (std::vector<int>{6, 3, 1}));

    // 31 more, one withdrawn: the 30 visible ones fill the list and push the older ones out.
    std::vector<int> expected;
    for (int p = 8; p <= 38; ++p) post(code(11, kClassMob, 0, 0, p == 20 ? 0 : 1));
    for (int p = 38; p >= 8; --p)
        if (p != 20) expected.push_back(p);
    EXPECT_EQ(logic::shownTimeLine(*store, story), expected);
}

TEST_F(Feed, TheTimelineListHoldsACellForEachOfTheThirtyNewest) {
    for (int i = 0; i < 40; ++i) post(code(11, kClassMob, 0, 0, 1, kNewYear + i));
    auto screen = std::make_shared<Common>();
    auto list = eng::ListView::create();
    screen->addChild(list, 0, 2000);
    screen->mMainList = list;
    screen->reloadTimeLine();
    screen->reloadTimeLine();  // a rebuild starts from an empty list
    ASSERT_EQ(list->getItems().size(), 30u);
    for (int i = 0; i < 30; ++i) {
        auto cell = std::dynamic_pointer_cast<TlLayout>(list->getItems()[i]);
        ASSERT_TRUE(cell) << i;
        EXPECT_EQ(cell->mTmeetCode, entry(39 - i)) << "cell " << i;
    }
}
