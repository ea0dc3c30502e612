// The home page's posts from the timeline, which it finds through the timeline's index, against
// the walk the page is made by: from the newest entry down, ending at the first entry posted
// before the follower's last restart, taking each tmeet number of the follower's own posts once,
// at most 30. Timelines of many shapes, drawn from fixed seeds.
#include <gtest/gtest.h>

#include <random>

#include "screens/tm_home_scene.hpp"
#include "state/story_data.hpp"
#include "state/tmeet_lists.hpp"
#include "support/screen_world.hpp"

using namespace tmtest;
using namespace state;

namespace {

class HomePosts : public ScreenWorld {
protected:
    void openHome() { open<TmHomeScene>(kScreenHome, 1); }

    // The walk itself, entry by entry.
    std::vector<std::string> walked(int f) {
        const eng::Store& s = *store;
        eng::Value settings = state::getSettings();
        int restart = state::get(s, keys::followerInitTime(f));
        eng::Value taken;
        taken.mutableArray();
        std::vector<std::string> out;
        for (int t = state::get(s, keys::timeLineIndex) - 1; t >= 0; --t) {
            std::string c = state::get(s, keys::timeLine(t));
            if (restart > 0 && getTmeetPostSec(c) < restart) break;
            int classId = getClassId(c);
            if (classId == kClassSpecial && storyEntry(settings, c).has("mob_id")) continue;
            if (!isAfterFollowerReset(s, c) || isMapExsists(taken, c) || getCharaId(c) != f || out.size() >= 30) continue;
            bool own = classId != kClassMob && classId != kClassEndMob && classId != kClassFirst &&
                       classId != kClassDetailMob && classId != kClassAd;
            if (classId == kClassSpecial ? getViewFlag(c) == 0 : !own) continue;
            out.push_back(c);
            taken.mutableArray().push_back(eng::Value(c));
        }
        return out;
    }

    // Newest first by exchanges, as the page orders its cells.
    static std::vector<std::string> ordered(std::vector<std::string> codes) {
        for (size_t a = 0; a + 1 < codes.size(); ++a)
            for (size_t b = a + 1; b < codes.size(); ++b)
                if (getTmeetPostSec(codes[a]) < getTmeetPostSec(codes[b])) std::swap(codes[a], codes[b]);
        return codes;
    }

    // Authors 1, 2 and a mob; own posts, specials (one posted as a mob), ends, first tmeets, mob
    // posts; some withdrawn; post times that mostly rise, now and then fall back.
    void drawTimeline(std::mt19937& random, int entries) {
        const int authors[] = {1, 1, 2, 11};
        const int classes[] = {kClassTmeet, kClassTmeet, kClassSpecial, kClassEnd, kClassFirst, kClassMob};
        int64_t sec = kEpoch - 100000;
        for (int i = 0; i < entries; ++i) {
            sec += random() % 10 == 0 ? -int64_t(random() % 300) : int64_t(random() % 60);
            int classId = classes[random() % std::size(classes)];
            int index = classId == kClassTmeet ? int(random() % 35) : int(random() % 2);
            appendTimeLine(*store, code(authors[random() % 4], classId, 0, index, sec, random() % 6 ? 1 : 0));
        }
    }
};

}  // namespace

TEST_F(HomePosts, TheIndexFindsWhatTheWalkTakes) {
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        std::mt19937 random(seed);
        drawTimeline(random, 40 + int(random() % 400));
        int entries = get(keys::timeLineIndex);
        // No restart, a restart inside the timeline, one in the second of an entry.
        int restart = seed % 3 == 0 ? 0 : int(getTmeetPostSec(get(keys::timeLine(int(random() % entries)))));
        set(keys::followerInitTime(1), restart + (seed % 3 == 1 ? 0 : 1));
        openHome();
        EXPECT_EQ(cellCodes(), ordered(walked(1))) << "seed " << seed;
        set(keys::timeLineIndex, 0);
    }
}

TEST_F(HomePosts, ATimelineRewrittenBehindTheIndexIsReadAgain) {
    std::mt19937 random(99);
    drawTimeline(random, 200);
    openHome();
    ASSERT_EQ(cellCodes(), ordered(walked(1)));
    // A script rewrites entries in place: follower 2's posts become follower 1's, one is withdrawn.
    for (int p = 0; p < 200; p += 7) {
        std::string c = get(keys::timeLine(p));
        set(keys::timeLine(p), code(1, getClassId(c), 0, getTmeetIndex(c), getTmeetPostSec(c), p % 2));
    }
    openHome();
    EXPECT_EQ(cellCodes(), ordered(walked(1)));
}
