/*
 * Checks the text code that stands for a timeline post, with its date, author, class, branch,
 * index, view flag and post time run together. One table drives both building and parsing; broken
 * texts, withdrawal and codes made from a clock follow. The later tests ask what a code means next
 * to a store, the settings or a list: whether the post is hidden, came after a restart, or is
 * already listed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/clock.hpp"
#include "engine/value.hpp"
#include "state/keys.hpp"
#include "state/tmeet_code.hpp"
#include "support/temp_store.hpp"

using eng::Value;
using eng::ValueArray;
using eng::ValueMap;
using namespace state;

namespace {

struct CodeRow {
    std::string date;
    int chara, cls, branch, index, view;
    int64_t postSec;
    std::string code, tmeetNo;
};

// Fields are found by position: five characters of date, two digits each for chara, class and
// branch, three for index, one for view, and the rest is the post time. The third row splits into
// 06/02 03 03 02 002 1 1500000000, and its tmeet number is the nine digits from chara to index,
// 030302002.
const CodeRow kCodes[] = {
    // follower 1's first tmeet on 2 June
    {"06/02", 1, 7, 0, 0, 1, 1500000000, "06/0201070000011500000000", "010700000"},
    // mob 13's variant 4
    {"06/02", 13, 1, 0, 4, 1, 1500000000, "06/0213010000411500000000", "130100004"},
    // follower 3's reply to branch 2 with the third choice
    {"06/02", 3, 3, 2, 2, 1, 1500000000, "06/0203030200211500000000", "030302002"},
    // a withdrawn special tmeet whose post time has one digit: the shortest whole code
    {"12/31", 7, 4, 12, 345, 0, 5, "12/3107041234505", "070412345"},
    // every field at its widest, a post time of twelve digits
    {"01/09", 19, 10, 99, 999, 1, 123456789012, "01/091910999991123456789012", "191099999"},
};

TEST(TmeetCode, BuildsAndParsesEveryField) {
    for (const CodeRow& r : kCodes) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(buildTmeetCode(r.date, r.chara, r.cls, r.branch, r.index, r.view, r.postSec), r.code);
        EXPECT_EQ(buildTmeetNo(r.chara, r.cls, r.branch, r.index), r.tmeetNo);
        EXPECT_EQ(getTlDate(r.code), r.date);
        EXPECT_EQ(getTmeetNo(r.code), r.tmeetNo);
        EXPECT_EQ(getCharaId(r.code), r.chara);
        EXPECT_EQ(getClassId(r.code), r.cls);
        EXPECT_EQ(getBranchId(r.code), r.branch);
        EXPECT_EQ(getTmeetIndex(r.code), r.index);
        EXPECT_EQ(getViewFlag(r.code), r.view);
        EXPECT_EQ(getTmeetPostSec(r.code), r.postSec);
    }
}

TEST(TmeetCode, TextThatIsNotAWholeCodeGivesDefaults) {
    // A whole code has at least 16 characters. The last two texts have 15, which leaves no digit
    // for the post time, and then even the date is not given.
    for (const std::string text : {"", "06/02", "06/020107000001", "0123456789abcde"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(getTlDate(text), "");
        EXPECT_EQ(getTmeetNo(text), "");
        EXPECT_EQ(getCharaId(text), 0);
        EXPECT_EQ(getClassId(text), 0);
        EXPECT_EQ(getBranchId(text), 0);
        EXPECT_EQ(getTmeetIndex(text), 0);
        EXPECT_EQ(getViewFlag(text), 0);
        EXPECT_EQ(getTmeetPostSec(text), 0);
    }
}

TEST(TmeetCode, FieldsReadLikeTheCLibraryWithinTheirWidth) {
    // chara " 7", class "01", branch "0x", index "001", view "1", post time "15x"
    const std::string code = "06/02 7010x001115x";
    // The leading blank is skipped and reading ends with the field; without that limit chara would
    // run on to 7010.
    EXPECT_EQ(getCharaId(code), 7);
    EXPECT_EQ(getClassId(code), 1);
    EXPECT_EQ(getBranchId(code), 0);
    EXPECT_EQ(getTmeetIndex(code), 1);
    EXPECT_EQ(getViewFlag(code), 1);
    EXPECT_EQ(getTmeetPostSec(code), 15);
}

// The flag is the fifteenth character. A code that is already withdrawn comes back unchanged.
TEST(TmeetCode, WithdrawalKeepsEverythingButTheViewFlag) {
    EXPECT_EQ(withdrawnCode("06/0213010000411500000000"), "06/0213010000401500000000");
    EXPECT_EQ(withdrawnCode("12/3107041234505"), "12/3107041234505");
}

TEST(TmeetCode, NewCodesCarryTheLocalDateAndTheClockTime) {
    const char* oldTz = std::getenv("TZ");
    // Copied because setenv may invalidate the text getenv points to; afterwards oldTz only tells
    // whether TZ was set at all.
    std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    eng::Clock clock;
    clock.useSimulated(1496361600 + 23 * 3600);  // 2 June, 23:00
    EXPECT_EQ(getDateString(clock), "06/02");
    EXPECT_EQ(newTmeetCode(clock, 1, 7, 0, 0), "06/020107000001" + std::to_string(1496361600 + 23 * 3600));
    clock.advance(3600);
    EXPECT_EQ(getDateString(clock), "06/03");
    if (oldTz) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    // A failed EXPECT doesn't leave the test, so the old zone comes back either way; an ASSERT
    // above could leave UTC to later tests in the process.
    tzset();
}

// Follower 3 is flaming; its special group 0 holds a mob's post and its own.
TEST(TmeetCode, ScorvaneHidesOnlyTheFlamingFollowersOwnPosts) {
    TempStore store;
    set(*store, keys::followerFireNow(3), true);
    // Follower 3 is entry 2, as the list counts from 0; below it come the group, then the post's
    // index.
    Value settings(ValueMap{{"special_tmeet",
                             ValueArray{ValueArray{}, ValueArray{},
                                        ValueArray{ValueArray{Value(ValueMap{{"tmeet", "mob"}, {"mob_id", 13}}),
                                                              Value(ValueMap{{"tmeet", "own"}})}}}}});
    struct Row {
        int chara, cls, index;
        bool hidden;
    };
    // In class 4 the settings decide: index 0 has a mob_id and stays visible, index 1 is the
    // follower's own and is hidden. Follower 2 isn't flaming, so its posts in classes 0 and 7
    // stay.
    const Row rows[] = {{3, 0, 0, true},  {3, 1, 0, false}, {3, 2, 0, false},  {3, 3, 0, false},
                        {3, 4, 0, false}, {3, 4, 1, true},  {3, 5, 0, true},   {3, 6, 0, false},
                        {3, 7, 0, true},  {3, 8, 0, true},  {3, 9, 0, false},  {3, 10, 0, false},
                        {3, 11, 0, false}, {2, 0, 0, false}, {2, 7, 0, false}};
    for (const Row& r : rows) {
        std::string code = buildTmeetCode("06/02", r.chara, r.cls, 0, r.index, 1, 1500000000);
        EXPECT_EQ(isScorvane(*store, settings, code), r.hidden) << code;
    }
}

TEST(TmeetCode, PostsInTheSecondOfARestartCountAsBeforeIt) {
    TempStore store;
    set(*store, keys::followerInitTime(2), 1500000000);
    struct Row {
        int chara;
        int64_t postSec;
        bool after;
    };
    // A post must be later than the restart, not equal to it. Follower 4 has no restart stored,
    // and its post counts as after even at time 0.
    const Row rows[] = {{2, 1499999999, false}, {2, 1500000000, false}, {2, 1500000001, true}, {4, 0, true}};
    for (const Row& r : rows) {
        std::string code = buildTmeetCode("06/02", r.chara, 0, 0, 0, 1, r.postSec);
        EXPECT_EQ(isAfterFollowerReset(*store, code), r.after) << code;
    }
}

TEST(TmeetCode, MapExistsComparesTheTmeetNumberOnly) {
    Value list(ValueArray{Value("05/3101070000011"), Value("06/0213010000411500000000")});
    EXPECT_TRUE(isMapExsists(list, "12/2513010000401600000000"));  // other date, flag and time
    EXPECT_TRUE(isMapExsists(list, "06/0101070000001499999999"));
    EXPECT_FALSE(isMapExsists(list, "06/0213010000511500000000"));  // another variant
    EXPECT_FALSE(isMapExsists(Value(ValueArray{}), "06/0213010000411500000000"));
    // Both texts give an empty tmeet number, and two empty numbers must not count as a match.
    EXPECT_FALSE(isMapExsists(Value(ValueArray{Value("")}), "06/02"));
}

}  // namespace
