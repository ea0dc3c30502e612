// The timeline's index against the stored timeline itself, through everything that writes it:
// appends, entries rewritten in place (a withdrawal, a script), the count set back, other stores;
// and the key families whose revisions tell it whether it is still good.
#include <gtest/gtest.h>

#include <random>

#include "state/keys.hpp"
#include "state/time_line_index.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"
#include "support/temp_store.hpp"

using namespace state;

namespace {

// What the index should say, read entry by entry from the store.
struct Expected {
    std::vector<int64_t> postSec;
    std::map<int, TimeLineIndex::Numbers> byChara;
};

Expected readBack(const eng::Store& store) {
    Expected e;
    for (int p = 0, n = get(store, keys::timeLineIndex); p < n; ++p) {
        std::string code = get(store, keys::timeLine(p));
        e.postSec.push_back(getTmeetPostSec(code));
        if (getCharaId(code) != 0) e.byChara[getCharaId(code)][getTmeetNo(code)].push_back(p);
    }
    return e;
}

int newestBefore(const Expected& e, int64_t time) {
    for (int p = int(e.postSec.size()) - 1; p >= 0; --p)
        if (e.postSec[size_t(p)] < time) return p;
    return -1;
}

void expectMatches(const eng::Store& store, const std::string& when) {
    Expected e = readBack(store);
    const TimeLineIndex& index = TimeLineIndex::of(store);
    ASSERT_EQ(index.size(), int(e.postSec.size())) << when;
    for (int chara : {1, 2, 11, 12, 3})
        EXPECT_EQ(index.postsOf(chara), e.byChara[chara]) << when << ", author " << chara;
    for (int64_t t : {int64_t(0), int64_t(1), int64_t(95), int64_t(100), int64_t(150), int64_t(400)})
        EXPECT_EQ(index.newestPostedBefore(t), newestBefore(e, t)) << when << ", before " << t;
}

// A few authors and tmeet numbers, post times that mostly rise but not always; now and then not a
// code at all.
std::string randomCode(std::mt19937& random, int64_t& clock) {
    clock += int64_t(random() % 7) - 1;
    if (random() % 25 == 0) return "broken";
    static const int authors[] = {1, 2, 11, 12};
    return buildTmeetCode("01/01", authors[random() % 4], int(random() % 3), 0, int(random() % 4), int(random() % 2),
                          100 + clock);
}

}  // namespace

TEST(TimeLineIndex, AgreesWithTheStoredTimelineThroughEveryKindOfWrite) {
    TempStore store;
    std::mt19937 random(7);
    int64_t clock = 0;
    for (int step = 0; step < 600; ++step) {
        int n = get(*store, keys::timeLineIndex);
        switch (random() % 10) {
        case 0:  // an entry rewritten in place
            if (n > 0) set(*store, keys::timeLine(int(random() % n)), randomCode(random, clock));
            break;
        case 1:  // withdrawn: only the view flag changes
            if (n > 0) {
                int p = int(random() % n);
                set(*store, keys::timeLine(p), withdrawnCode(get(*store, keys::timeLine(p))));
            }
            break;
        case 2:  // the count set back, as a new run before the tutorial's end does
            if (random() % 8 == 0) set(*store, keys::timeLineIndex, int(random() % (n + 1)));
            break;
        default: appendTimeLine(*store, randomCode(random, clock)); break;
        }
        if (random() % 3 == 0) expectMatches(*store, "after step " + std::to_string(step));
    }
    expectMatches(*store, "at the end");
}

TEST(TimeLineIndex, AStoreOpenedAfterAnotherIsReadAfresh) {
    for (int round = 0; round < 3; ++round) {
        TempStore store;
        for (int i = 0; i <= round; ++i) appendTimeLine(*store, buildTmeetCode("01/01", 1 + round, 0, 0, i, 1, 100 + i));
        expectMatches(*store, "round " + std::to_string(round));
    }
}

TEST(StoreFamily, AKeysFamilyIsItsNameWithoutItsNumbers) {
    const std::pair<const char*, const char*> cases[] = {
        {"time_line12", "time_line"},   {"reply_line3_4", "reply_line"}, {"time_line_index", "time_line_index"},
        {"follower_release1", "follower_release"}, {"user_name", "user_name"}, {"7", ""},
    };
    for (const auto& [key, family] : cases) EXPECT_EQ(eng::Store::familyOf(key), family) << key;
}

TEST(StoreFamily, TheRevisionChangesWithEveryNewValueOfTheFamilyOnly) {
    TempStore store;
    TempStore other;
    uint64_t start = store->familyRevision("time_line");
    EXPECT_NE(start, other->familyRevision("time_line")) << "two stores never agree";
    store->setString("time_line_index", "3");
    store->setString("reply_line1_0", "x");
    EXPECT_EQ(store->familyRevision("time_line"), start) << "other families";
    store->setString("time_line0", "a");
    uint64_t written = store->familyRevision("time_line");
    EXPECT_NE(written, start);
    store->setString("time_line0", "a");
    EXPECT_EQ(store->familyRevision("time_line"), written) << "the same value again";
    store->erase("time_line0");
    EXPECT_NE(store->familyRevision("time_line"), written);
}
