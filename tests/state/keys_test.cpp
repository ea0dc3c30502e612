/*
 * Checks the saved state through its typed keys: the defaults, the names the keys are stored
 * under, the random draw of a released follower or mob, and the reply and time line lists. Each
 * case starts from a new TempStore, so a value it did not write reads as its default. The draws
 * take their random numbers from an eng::Clock, which a seed makes repeatable. The lists store
 * their count apart from their entries, so the later tests set the two against each other.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/clock.hpp"
#include "state/follower_state.hpp"
#include "state/keys.hpp"
#include "state/time_line_index.hpp"
#include "state/tmeet_lists.hpp"
#include "support/temp_store.hpp"

using namespace state;

namespace {

TEST(Keys, NeverWrittenKeysReadTheirDefaults) {
    TempStore store;
    EXPECT_EQ(get(*store, keys::tlTmeetTime), 30);  // the first post comes 30 ticks after the tutorial
    EXPECT_EQ(get(*store, keys::userIcon), 1);
    EXPECT_EQ(get(*store, keys::userName), "炎");
    EXPECT_EQ(get(*store, keys::userId), "homu_homu");
    EXPECT_TRUE(get(*store, keys::bgmOn));
    EXPECT_TRUE(get(*store, keys::seOn));
    EXPECT_TRUE(get(*store, keys::noticeOn));
    EXPECT_FALSE(get(*store, keys::tutorialEnd));
    EXPECT_EQ(get(*store, keys::replyLineIndex(3)), 0);
    EXPECT_EQ(get(*store, keys::replyLine(3, 0)), "");
    EXPECT_EQ(get(*store, keys::followerFireGauge(3)), 0.0f);
}

TEST(Keys, FamiliesCarryTheirNumbersWithoutLeadingZeros) {
    const std::pair<std::string, std::string> rows[] = {
        {keys::timeLine(0).name, "time_line0"},
        {keys::timeLine(105).name, "time_line105"},
        {keys::replyLineIndex(7).name, "reply_line_index7"},
        {keys::replyLine(3, 12).name, "reply_line3_12"},
        {keys::replyTime(2).name, "reply_time2"},
        {keys::followerRelease(1).name, "follower_release1"},
        {keys::followerAddTalklist(5).name, "follower_add_talklist5"},
        {keys::followerBlock(6).name, "follower_block6"},
        {keys::followerClear(2).name, "follower_clear2"},
        {keys::followerClearNow(2).name, "follower_clear_now2"},
        {keys::followerFire(4).name, "follower_fire4"},
        {keys::followerFireNow(4).name, "follower_fire_now4"},
        {keys::followerFireGauge(1).name, "follower_fire_gauge1"},
        {keys::followerInitTime(3).name, "follower_init_time3"},
        {keys::followerShowNews(6).name, "follower_show_news6"},
        {keys::followerProfileDialog(7).name, "follower_profile_dialog7"},
        {keys::followerFireDialog(7).name, "follower_fire_dialog7"},
        {keys::showNormalEndDialog(6).name, "show_normal_end_dialog6"},
        {keys::mobFollowerRelease(18).name, "mob_follower_release18"},
    };
    for (const auto& [name, want] : rows) EXPECT_EQ(name, want);
}

TEST(FollowerState, DrawsOnlyReleasedFollowers) {
    for (int only = 1; only <= 7; ++only) {
        // A new store for each number leaves exactly one follower released, so any other result is
        // a wrong draw.
        TempStore store;
        set(*store, keys::followerRelease(only), true);
        eng::Clock clock;
        clock.seed(uint32_t(only));
        for (int i = 0; i < 20; ++i) ASSERT_EQ(randomFollowerId(*store, clock), only);
    }
    // Mobs have release keys of their own: with no follower released here, mob 15 must still come
    // out.
    TempStore store;
    set(*store, keys::mobFollowerRelease(15), true);
    eng::Clock clock;
    clock.seed(3);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(randomMobFollowerId(*store, clock), 15);
}

TEST(FollowerState, DrawIsRandomModuloTheRangeUntilAReleasedOne) {
    TempStore store;
    set(*store, keys::followerRelease(2), true);
    set(*store, keys::followerRelease(5), true);
    // Both clocks start from the same seed and stay in step only if the draw takes one random
    // number per try and no more. A remainder of 3 means follower 4, who is not released, so the
    // next number is taken; a remainder of 4 means follower 5 and ends the draw.
    eng::Clock clock, reference;
    clock.seed(7);
    reference.seed(7);
    for (int i = 0; i < 30; ++i) {
        int want;
        do want = int(reference.random() % 7) + 1;
        while (want != 2 && want != 5);
        ASSERT_EQ(randomFollowerId(*store, clock), want);
    }
}

TEST(FollowerState, DrawCoversEveryNumberOfItsRange) {
    TempStore store;
    for (int f = 1; f <= 7; ++f) set(*store, keys::followerRelease(f), true);
    for (int m = 11; m <= 19; ++m) set(*store, keys::mobFollowerRelease(m), true);
    eng::Clock clock;
    clock.seed(11);
    std::set<int> followers, mobs;
    // With 300 draws the chance of missing one given mob of nine is (8/9)^300, far below one in a
    // billion, and the fixed seed makes each run the same.
    for (int i = 0; i < 300; ++i) {
        followers.insert(randomFollowerId(*store, clock));
        mobs.insert(randomMobFollowerId(*store, clock));
    }
    EXPECT_EQ(followers, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(mobs, (std::set<int>{11, 12, 13, 14, 15, 16, 17, 18, 19}));
}

// A draw that simply retried until it met a released number would never return here. The answer 0
// lies outside both ranges, 1-7 and 11-19, so it cannot be taken for a follower or a mob.
TEST(FollowerState, NothingReleasedDrawsNothing) {
    TempStore store;
    eng::Clock clock;
    EXPECT_EQ(randomFollowerId(*store, clock), 0);
    EXPECT_EQ(randomMobFollowerId(*store, clock), 0);
}

TEST(TmeetLists, RestartKeepsOnlyTheOpeningPost) {
    TempStore store;
    for (int i = 0; i < 5; ++i) appendReplyLine(*store, 3, "line" + std::to_string(i));
    restartReplyList(*store, 3);
    EXPECT_EQ(get(*store, keys::replyLineIndex(3)), 1);
    EXPECT_EQ(get(*store, keys::replyLine(3, 0)), "line0");
    // The later lines must be gone from the store itself, not merely hidden behind the lowered
    // count.
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(store->has(keys::replyLine(3, i).name)) << i;
}

// Taking a reply back only lowers the count; the next append overwrites the stale line.
TEST(TmeetLists, AppendsAtTheStoredCount) {
    TempStore store;
    // An append returns the position it wrote to, which is the count before it: 0 for the first
    // line, then 1.
    EXPECT_EQ(appendReplyLine(*store, 2, "a"), 0);
    EXPECT_EQ(appendReplyLine(*store, 2, "b"), 1);
    set(*store, keys::replyLineIndex(2), 1);
    EXPECT_EQ(appendReplyLine(*store, 2, "c"), 1);
    EXPECT_EQ(get(*store, keys::replyLine(2, 1)), "c");
    EXPECT_EQ(lastReplyLine(*store, 2), "c");
    // The time line keeps its own count, so the replies appended above do not move its first
    // position from 0.
    EXPECT_EQ(appendTimeLine(*store, "t"), 0);
    EXPECT_EQ(get(*store, keys::timeLineIndex), 1);
}

// A count is only as good as the entries behind it: one past the last stored entry is damage, and
// the list is what is stored from position 0 on; entries past a sound count (a reply taken back)
// stay out of it. Appends go at the real end and mend the count.
struct StoredList {
    const char* name;
    int count;    // as stored
    int entries;  // stored at positions 0 on
    // The smaller of count and entries, and 0 for a negative count: count 2 with 5 entries gives
    // 2, count 5 with 3 entries gives 3.
    int walked;   // what the game goes by
};

// GoogleTest finds this function through the type's namespace and prints the row's name instead of
// its raw bytes.
void PrintTo(const StoredList& r, std::ostream* os) { *os << r.name; }

class DamagedCount : public testing::TestWithParam<StoredList> {};

TEST_P(DamagedCount, ListsGoByTheEntriesStored) {
    const StoredList& row = GetParam();
    TempStore store;
    // The entries are written straight to their keys, since appending would also move the count
    // that the row wants to damage.
    for (int p = 0; p < row.entries; ++p) {
        set(*store, keys::timeLine(p), "01/0101000000011767225" + std::to_string(100 + p));
        set(*store, keys::replyLine(4, p), "01/0104020000011767225" + std::to_string(100 + p));
    }
    set(*store, keys::timeLineIndex, row.count);
    set(*store, keys::replyLineIndex(4), row.count);
    // All the readings come before the first append, because an append mends the count they are
    // meant to cope with.
    EXPECT_EQ(timeLineCount(*store), row.walked);
    EXPECT_EQ(replyLineCount(*store, 4), row.walked);
    EXPECT_EQ(TimeLineIndex::of(*store).size(), row.walked);
    // In the row with count 2 and 5 entries this overwrites position 2 and makes the count 3. In
    // the LargestInt row it writes to position 3 and makes the count 4, where adding one to the
    // stored count would overflow an int.
    EXPECT_EQ(appendTimeLine(*store, "t"), row.walked);
    EXPECT_EQ(appendReplyLine(*store, 4, "r"), row.walked);
    EXPECT_EQ(get(*store, keys::timeLineIndex), row.walked + 1);
    EXPECT_EQ(get(*store, keys::replyLineIndex(4)), row.walked + 1);
    EXPECT_EQ(lastReplyLine(*store, 4), "r");
}

// The last argument names each case after its row; GoogleTest needs these names to be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    TmeetLists, DamagedCount,
    testing::Values(StoredList{"Sound", 3, 3, 3}, StoredList{"Empty", 0, 0, 0},
                    StoredList{"EntriesPastTheCount", 2, 5, 2}, StoredList{"TwoBillion", 2000000000, 3, 3},
                    StoredList{"LargestInt", 2147483647, 3, 3}, StoredList{"PastEveryEntry", 5, 3, 3},
                    StoredList{"NoEntries", 4, 0, 0}, StoredList{"Negative", -3, 2, 0}),
    [](const testing::TestParamInfo<StoredList>& info) { return std::string(info.param.name); });

}  // namespace
