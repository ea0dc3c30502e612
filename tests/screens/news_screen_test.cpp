// The news: which items are listed, the hint the hints item gives, reading an article, and the
// review prompt that comes back from exactly the third article read, once.
#include <gtest/gtest.h>

#include <set>

#include "screens/tm_news_detail_scene.hpp"
#include "screens/tm_news_scene.hpp"
#include "support/screen_world.hpp"

using namespace tmtest;
using namespace state;

namespace {

// Rows are read back from the open screen's list, so the helpers that take a row, and listedItems,
// need openNews first.
class NewsScreen : public ScreenWorld {
protected:
    Common& openNews(int prev = kScreenTimeline) { return open<TmNewsScene>(kScreenNews, 0, prev); }
    // The number kept in each row's mCharaId: 0 for the hints item, otherwise the follower the
    // news is about. Every row has to be a TlLayout, as the cast is not checked.
    std::vector<int> listedItems() const {
        std::vector<int> out;
        for (auto& item : items()) out.push_back(std::dynamic_pointer_cast<TlLayout>(item)->mCharaId);
        return out;
    }
    std::string text(size_t row) const {
        return std::dynamic_pointer_cast<eng::Label>(items().at(row)->findDescendant("newsText"))->getString();
    }
    // Gives an empty string when the row has no sprite of that name, so a missing icon fails the
    // comparison instead of crashing.
    std::string iconFrame(size_t row) const {
        auto icon = std::dynamic_pointer_cast<eng::Sprite>(items().at(row)->findDescendant("newsIcon"));
        return icon ? icon->getSource() : "";
    }
    // Only stores the flags; the tests call it before openNews so that the list is built from
    // them.
    void flame(std::initializer_list<int> followers) {
        for (int f : followers) set(keys::followerFire(f), true);
    }
};

TEST_F(NewsScreen, AFreshSaveListsOnlyAHintOfTheFirstThree) {
    const std::set<std::string> firstThree{"提示一：試著讓大家都燒起來吧。", "提示二：火力越大，故事越精彩。",
                                           "提示三：選擇不同的回覆看看。"};
    std::set<std::string> seen;
    // The hint depends on the clock's seed. Each seed must give one of the three, and the twelve
    // together must give all three, so fewer or other seeds could fail the last check.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        eng::Clock::get().seed(seed);
        openNews();
        EXPECT_EQ(listedItems(), std::vector<int>{0});
        EXPECT_TRUE(firstThree.count(text(0))) << text(0);
        EXPECT_EQ(items().at(0)->findDescendant("cellHit"), nullptr);  // the hints cannot be opened
        seen.insert(text(0));
    }
    EXPECT_EQ(seen, firstThree);
}

TEST_F(NewsScreen, FiveFollowersInFlamesGiveTheFourthHint) {
    flame({1, 2, 3, 4, 5});
    openNews();
    EXPECT_EQ(listedItems(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(text(0), "提示四：說不定信箱裡有人在等你。");
    // With the hints in row 0 and followers 1 to 5 after it, row 3 is follower 3's news.
    EXPECT_EQ(text(3), "貓耳網紅遭圍剿，直播中斷");
}

TEST_F(NewsScreen, FollowerSixsNormalEndRemovesTheHintsAndSevenHasNoNews) {
    set(keys::showNormalEndDialog(6), true);
    // Both are in flames, yet only 6 is expected: 7 is left out in spite of its flag, and 0 goes
    // because of the normal end stored above.
    flame({6, 7});
    set(keys::userIcon, 4);
    openNews();
    EXPECT_EQ(listedItems(), std::vector<int>{6});
    EXPECT_EQ(iconFrame(0), "tmitter_icon_my_04.png");  // the news about the mail shows the player
}

TEST_F(NewsScreen, ANewsItemOpensItsArticleWhichIsThenRead) {
    flame({2});
    openNews();
    // Row 1 is follower 2, the only one in flames, below the hints in row 0.
    tap(items().at(1)->findDescendant("cellHit"));
    auto* gm = GameManager::getInstance();
    EXPECT_EQ(gm->mScreenType, kScreenNewsDetail);
    EXPECT_EQ(gm->mFollowerId, 2);
    // The tap is judged by the screen and follower left in GameManager; the article's screen is
    // then opened here explicitly.
    open<TmNewsDetailScene>(kScreenNewsDetail, 2, kScreenNews);
    EXPECT_TRUE(get(keys::followerShowNews(2)));
    EXPECT_EQ(items().size(), 1u);
    // The scrolled area is as high as the article, but never lower than the visible list.
    EXPECT_FLOAT_EQ(screen->mMainList->getInnerContainerSize().height,
                    std::max(items().at(0)->getContentSize().height, screen->mListVisibleHeight));
    // The paper is the picture's; its headline and article are the story's words.
    auto words = [&](const char* name) {
        return std::dynamic_pointer_cast<eng::Label>(items().at(0)->findDescendant(name))->getString();
    };
    EXPECT_EQ(words("newsHeadline"), "眼鏡少年發文惹議，程式圈吵翻天");
    EXPECT_EQ(words("newsBody"), "Article two: the glasses and the code review");
}

struct ReviewCase {
    int read;
    int prev;
    bool askedBefore;
    bool asks;
};

class NewsReview : public NewsScreen, public testing::WithParamInterface<ReviewCase> {};

TEST_P(NewsReview, BackFromExactlyTheThirdArticleAsksOnce) {
    const ReviewCase& c = GetParam();
    flame({1, 2, 3, 4, 5, 6});
    // Marks followers 1 to `read`, so 3 marks 1, 2 and 3. Keep it within the six set in flames
    // above.
    for (int f = 1; f <= c.read; ++f) set(keys::followerShowNews(f), true);
    set(keys::reviewDialog, c.askedBefore);
    openNews(c.prev);
    EXPECT_EQ(dialogs(), c.asks ? std::vector<std::string>{"res/DialogReview.csb"} : std::vector<std::string>{});
    // The flag ends true if the prompt came now or earlier; a visit without a prompt must leave it
    // as it was.
    EXPECT_EQ(get(keys::reviewDialog), c.asks || c.askedBefore);
}

// The first case asks; each other changes one condition of it: the screen come from, one article
// fewer, one more, or the prompt already given.
INSTANTIATE_TEST_SUITE_P(, NewsReview, testing::Values(
    ReviewCase{3, kScreenNewsDetail, false, true},
    ReviewCase{3, kScreenTimeline, false, false},
    ReviewCase{2, kScreenNewsDetail, false, false},
    ReviewCase{4, kScreenNewsDetail, false, false},
    ReviewCase{3, kScreenNewsDetail, true, false}));

}  // namespace
