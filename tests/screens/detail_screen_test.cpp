// The tmeet detail: the posts listed under a special tmeet, the follower's and the mobs', dated
// like the special tmeet and timed at the opening of the screen; none for one without details.
#include <gtest/gtest.h>

#include "screens/tm_detail_scene.hpp"
#include "support/screen_world.hpp"

using namespace tmtest;
using namespace state;

namespace {

class DetailScreen : public ScreenWorld {
protected:
    Common& openDetail(const std::string& special) {
        GameManager::getInstance()->mDetailTmeetCode = special;
        return open<TmDetailScene>(kScreenDetail, 1, kScreenTimeline);
    }
};

TEST_F(DetailScreen, TheDetailsAreTheFollowersAndTheMobsPostsOfNow) {
    eng::Clock::get().useSimulated(kEpoch + 500);
    openDetail(buildTmeetCode("12/24", 1, kClassSpecial, 0, 0, 1, kEpoch - 900));
    EXPECT_EQ(cellCodes(), (std::vector<std::string>{buildTmeetCode("12/24", 1, kClassDetail, 0, 0, 1, kEpoch + 500),
                                                     buildTmeetCode("12/24", 1, kClassDetailMob, 0, 1, 1, kEpoch + 500)}));
    EXPECT_EQ(std::dynamic_pointer_cast<TlLayout>(items().at(1))->mCharaId, 12);  // drawn as the mob
}

TEST_F(DetailScreen, ASpecialTmeetWithoutDetailsLeavesTheListEmpty) {
    openDetail(code(1, kClassSpecial, 0, 1, kEpoch));
    EXPECT_TRUE(items().empty());
    EXPECT_NE(find("btnBack"), nullptr);
}

}  // namespace
