// The home page: which of its three endings a follower's state gives, which posts it gathers and
// in which order, how a long profile lifts the upper parts, the scroll behaviour, the ending
// replays and the back arrow.
#include <gtest/gtest.h>

#include "engine/ui_list_view.hpp"
#include "logic/feed_rules.hpp"
#include "screens/tm_home_scene.hpp"
#include "state/node_tags.hpp"
#include "support/screen_world.hpp"

using namespace tmtest;
using namespace state;

namespace {

// Every test opens the page through openHome and then reads the built nodes and GameManager's
// screen fields, so timeline, threads and flags have to be stored before the page is opened.
class HomeScreen : public ScreenWorld {
protected:
    Common& openHome(int f, int prev = kScreenTimeline) { return open<TmHomeScene>(kScreenHome, f, prev); }

    // The names of the page's panels, top first; a post cell is "post".
    std::vector<std::string> page() const {
        // A list item that casts to TlLayout is a post cell; any other item is told by its node
        // name, so an unexpected panel shows up in the comparison too.
        std::vector<std::string> out;
        for (auto& item : items()) out.push_back(std::dynamic_pointer_cast<TlLayout>(item) ? "post" : item->getName());
        return out;
    }
    // The node has to be on the page, since the result of find is used without a check; look up
    // optional nodes with find itself first.
    float y(const std::string& name) const { return find(name)->getPositionY(); }
};

// ---- the three endings of the page

struct EndingCase {
    int follower;
    bool blocked, flamingNow;
    std::vector<std::string> page;
    bool separator;
    std::string text;
};

// One test body runs over all the rows, so a new state of the page needs only a new EndingCase.
class HomeEndings : public HomeScreen, public testing::WithParamInterface<EndingCase> {};

TEST_P(HomeEndings, StateChoosesWhatFollowsTheProfile) {
    const EndingCase& c = GetParam();
    set(keys::followerBlock(c.follower), c.blocked);
    set(keys::followerFireNow(c.follower), c.flamingNow);
    // Each case gets the same single post by its own follower, so a page without "post" comes from
    // the follower's state and not from an empty timeline.
    timeline({code(c.follower, kClassTmeet, 0, 0, kEpoch - 50)});
    openHome(c.follower);
    EXPECT_EQ(page(), c.page);
    EXPECT_EQ(find("homeProfilePanel/homeLine") != nullptr, c.separator);
    auto text = std::dynamic_pointer_cast<eng::Label>(find("homeProfile"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getString(), c.text);
    // Compared in both directions: the text has to be grey when the follower has blocked the
    // player and must not be grey otherwise.
    bool grey = text->getColor() == eng::Color3B{140, 140, 140};
    EXPECT_EQ(grey, c.blocked);
}

const std::vector<std::string> kWithPost{"homeCover", "homeProfilePanel", "post"};
const std::vector<std::string> kNoTmeet{"homeCover", "homeProfilePanel", "homeNoTmeet"};
const std::vector<std::string> kProfileOnly{"homeCover", "homeProfilePanel"};

// With both flags set the block wins: the third row gives the same page and text as the second.
// Follower 6 gets the panel without tmeets although neither flag is set and its post is in the
// timeline.
INSTANTIATE_TEST_SUITE_P(, HomeEndings, testing::Values(
    EndingCase{1, false, false, kWithPost, true, "高二生。喜歡甜點和拍照，每天都想發文！"},
    EndingCase{1, true, false, kProfileOnly, false, "桜井ミカ 已封鎖你。"},
    EndingCase{1, true, true, kProfileOnly, false, "桜井ミカ 已封鎖你。"},
    EndingCase{3, false, true, kNoTmeet, true, "貓派。\n直播主，每晚十點開播。\n請多指教喵！"},
    EndingCase{6, false, false, kNoTmeet, true, "……"}));

// An empty timeline is not the same as the ending without tmeets: here homeNoTmeet must be missing
// as well.
TEST_F(HomeScreen, NoPostToShowLeavesCoverAndProfileOnly) {
    openHome(1);
    EXPECT_EQ(page(), kProfileOnly);
}

// ---- the posts

// Newest first: a post older than the restart ends the scan, one in the restart's own second
// is only left out.
TEST_F(HomeScreen, RestartStopsTheScanAndItsOwnSecondIsNotTaken) {
    const int64_t restart = kEpoch - 100;
    set(keys::followerInitTime(1), int(restart));
    std::string beyond = code(1, kClassTmeet, 0, 3, restart + 50);  // behind the stop: never looked at
    std::string before = code(1, kClassTmeet, 0, 2, restart - 1);
    std::string mid = code(1, kClassTmeet, 0, 4, restart + 3);
    std::string same = code(1, kClassTmeet, 0, 1, restart);
    std::string after = code(1, kClassTmeet, 0, 0, restart + 5);
    // The scan runs from the back of this list: after (+5) is taken, same (+0) is skipped, mid
    // (+3) is taken, and before (-1) ends it. The entry beyond would pass by its time (+50), but
    // it lies behind the stop. Moving it to the back would change the result.
    timeline({beyond, before, mid, same, after});
    openHome(1);
    EXPECT_EQ(cellCodes(), (std::vector<std::string>{after, mid}));
}

TEST_F(HomeScreen, OnlyTheFollowersOwnPostsAreTakenOnceEach) {
    std::string own = code(1, kClassTmeet, 0, 0, kEpoch - 10);
    std::string ownAgain = code(1, kClassTmeet, 0, 0, kEpoch - 20);       // same tmeet number
    std::string withdrawn = code(1, kClassTmeet, 0, 1, kEpoch - 30, 0);   // the view flag does not matter
    std::string special = code(1, kClassSpecial, 0, 0, kEpoch - 40);
    // Its author alone keeps this one out, as the page is follower 1's.
    std::string specialGone = code(2, kClassSpecial, 0, 0, kEpoch - 45, 0);
    std::string specialMob = code(1, kClassSpecial, 0, 1, kEpoch - 50);   // posted as a mob
    std::string end = code(1, kClassEnd, 0, 0, kEpoch - 60);
    timeline({end, specialMob, specialGone, special, withdrawn, ownAgain, own,
              code(11, kClassMob, 0, 0, kEpoch - 1), code(1, kClassEndMob, 0, 0, kEpoch - 2),
              code(1, kClassFirst, 0, 0, kEpoch - 3), code(1, kClassDetailMob, 0, 1, kEpoch - 4),
              code(1, kClassAd, 0, 0, kEpoch - 5), code(2, kClassTmeet, 0, 0, kEpoch - 6)});
    // The thread: every line but the player's replies, never compared with the timeline.
    std::string line = code(1, kClassThread, 0, 0, kEpoch - 70);
    // The first and third lines differ only in their time, as own and ownAgain do, yet both are
    // expected: the once-only rule holds for the timeline and not for the thread. The reply
    // between them is dropped.
    thread(1, {line, code(1, kClassReply, 0, 0, kEpoch - 65), code(1, kClassThread, 0, 0, kEpoch - 80)});
    openHome(1);
    EXPECT_EQ(cellCodes(), (std::vector<std::string>{own, withdrawn, special, end, line,
                                                     code(1, kClassThread, 0, 0, kEpoch - 80)}));
}

TEST_F(HomeScreen, AtMostThirtyPostsComeFromTheTimeline) {
    std::vector<std::string> posts;
    for (int i = 0; i < 35; ++i) posts.push_back(code(1, kClassTmeet, 0, i, kEpoch - 1000 + i));
    timeline(posts);
    // Both lines are older than every timeline post, so they sort to the end, and indices 0 to 29
    // hold timeline posts alone. They also show that the limit of 30 does not count the thread: 30
    // + 2 = 32.
    thread(1, {code(1, kClassThread, 0, 0, kEpoch - 5000), code(1, kClassThread, 0, 1, kEpoch - 4000)});
    openHome(1);
    auto codes = cellCodes();
    // Has to stop the test on a short list, because index 29 is read below.
    ASSERT_EQ(codes.size(), 32u);
    EXPECT_EQ(codes.front(), posts.back());
    EXPECT_EQ(codes[29], posts[5]);  // the 30 newest; the five oldest are left out
}

// Newest first by an exchange sort: of two equal times, the order of the exchanges decides, so
// the thread's lines a and b, both at 5, come out after the timeline's c at 7 as c, b, a.
TEST_F(HomeScreen, PostsAreOrderedNewestFirstByExchanges) {
    std::string a = code(1, kClassThread, 0, 0, 5), b = code(1, kClassThread, 0, 1, 5);
    std::string c = code(1, kClassTmeet, 0, 0, 7);
    thread(1, {a, b});
    timeline({c});
    openHome(1);
    // The gathered order is a, b, c. Comparing the first place with the others exchanges a (5)
    // with c (7), which gives c, b, a; b and a are equal and stay. A stable sort would give c, a,
    // b and fail here.
    EXPECT_EQ(cellCodes(), (std::vector<std::string>{c, b, a}));
}

TEST_F(HomeScreen, TheFeedRebuildsThePageOfTheFollowerWhoPosts) {
    set(keys::followerRelease(1), true);
    auto& home = openHome(1);
    ASSERT_EQ(page(), kProfileOnly);
    // One call need not post anything, so the feed is driven until the timeline grows. The bound
    // of 40 keeps the loop finite, and the assertion after it reports a feed that never posted.
    for (int i = 0; i < 40 && get(keys::timeLineIndex) == 0; ++i) home.addTimeLineTmeet();
    ASSERT_EQ(get(keys::timeLineIndex), 1);
    // The page is not opened again, so the new cell can only be there because the feed's call
    // rebuilt the open page.
    EXPECT_EQ(cellCodes(), std::vector<std::string>{get(keys::timeLine(0))});
}

// ---- raising the upper parts

struct RaiseCase {
    int follower, lines;
    float panel, raise;
};

class HomeRaise : public HomeScreen, public testing::WithParamInterface<RaiseCase> {};

// The second line lifts the upper parts by 34 and the third by 68 more, so three lines give 34 +
// 68 = 102. The panel itself grows evenly by 24 a line: 264, 288, 312.
TEST_P(HomeRaise, EachLineAfterTheFirstLiftsMoreThanTheLast) {
    const RaiseCase& c = GetParam();
    set(keys::followerClearNow(2), true);
    openHome(c.follower);
    auto text = std::dynamic_pointer_cast<eng::Label>(find("homeProfile"));
    // Checked first because the expected heights hold only for this number of lines; a change of
    // font or text width would otherwise look like a wrong raise.
    ASSERT_EQ(text->getLineCount(), c.lines);
    EXPECT_FLOAT_EQ(find("homeProfilePanel")->getContentSize().height, c.panel);
    EXPECT_FLOAT_EQ(y("homeIcon"), 160 + c.raise);
    EXPECT_FLOAT_EQ(y("btnNormalEnd"), 235 + c.raise);
    EXPECT_FLOAT_EQ(y("btnFlamingEnd"), 235 + c.raise);
    EXPECT_FLOAT_EQ(y("homeName"), 95 + c.raise);
    EXPECT_FLOAT_EQ(y("homeId"), 85 + c.raise);
    // The profile text hangs 50 below the id and so moves with it: at a raise of 102 the id is at
    // 187 and the text at 137.
    EXPECT_FLOAT_EQ(y("homeProfile"), y("homeId") - 50);
    EXPECT_EQ(find("homeLock") != nullptr, c.follower == 2);
    // Only follower 2 has the lock here, and y must not be asked for a node that is missing.
    if (c.follower == 2) {
        EXPECT_FLOAT_EQ(y("homeLock"), 97 + c.raise);
    }
}

INSTANTIATE_TEST_SUITE_P(, HomeRaise, testing::Values(RaiseCase{1, 1, 264, 0}, RaiseCase{2, 2, 288, 34},
                                                       RaiseCase{3, 3, 312, 102}));

// ---- scrolling

class HomeScroll : public HomeScreen {
protected:
    // Twelve posts make the list long enough to scroll. Each test starts 1 point down the list, so
    // its own offsets add to that.
    void SetUp() override {
        HomeScreen::SetUp();
        std::vector<std::string> posts;
        for (int i = 0; i < 12; ++i) posts.push_back(code(1, kClassTmeet, 0, i, kEpoch - 100 + i));
        timeline(posts);
        openHome(1);
        screen->mMainList->scrollBy({0, 1});  // the first event only records where scrolling began
    }
    void scroll(float dy) { screen->mMainList->scrollBy({0, dy}); }
    float scale() const { return find("homeIcon")->getScale(); }
    // The cover counts as pinned once it hangs directly on the screen under its tag; the cover
    // inside the list is not a child of the screen.
    bool pinned() const { return screen->getChildByTag(tags::kHomeCover) != nullptr; }
};

// The offsets are 1 + 101 = 102, still unpinned, then 104, pinned, then 94, where the pinned cover
// has to be gone again.
TEST_F(HomeScroll, TheCoverIsPinnedFrom102PointsDownTheList) {
    EXPECT_FALSE(pinned());
    scroll(101);
    EXPECT_FALSE(pinned());
    scroll(2);
    EXPECT_TRUE(pinned());
    EXPECT_EQ(screen->getChildByTag(tags::kHomeCover)->getPosition(), (eng::Vec2{0, 1136 - 74}));
    scroll(-10);
    EXPECT_FALSE(pinned());
}

// The scale changes by 0.01 a point: 30 points give 0.7, the next 30 would give 0.4 but stop at
// 0.5. Moving up 15 adds to the stopped value, 0.5 + 0.15 = 0.65.
TEST_F(HomeScroll, TheIconShrinksToHalfAndGrowsBackNearTheTop) {
    scroll(30);
    EXPECT_NEAR(scale(), 0.7f, 1e-5);
    scroll(30);
    EXPECT_NEAR(scale(), 0.5f, 1e-5);
    scroll(-15);
    EXPECT_NEAR(scale(), 0.65f, 1e-5);
    scroll(-100);  // back at the top: a short scale action to full size
    // The growth at the top is an action over time, so frames must pass before the scale is read.
    frames(10);
    EXPECT_NEAR(scale(), 1.f, 1e-5);
}

TEST_F(HomeScroll, FarDownTheListMovingUpDoesNotGrowTheIcon) {
    scroll(300);
    EXPECT_NEAR(scale(), 0.5f, 1e-5);
    // Still about 250 points down. The same upward move near the top grows the icon, so the
    // position decides and not the direction alone.
    scroll(-50);
    EXPECT_NEAR(scale(), 0.5f, 1e-5);
}

TEST_F(HomeScroll, TheMouseWheelScrollsThePage) {
    // The wheel is given a screen point and no list, and two notches must have the effects of a
    // long scroll: cover pinned, icon at half size.
    EXPECT_TRUE(eng::ScrollView::wheelAt({320, 600}, -2));
    EXPECT_TRUE(pinned());
    EXPECT_NEAR(scale(), 0.5f, 1e-5);
}

// ---- ending replays and the back arrow

struct ReplayCase {
    int follower;
    const char* button;
    bool reached;
    int screenAfter;          // 8: stays on the page
    const char* dialog;       // the dialog it opens, or none
};

class HomeReplay : public HomeScreen, public testing::WithParamInterface<ReplayCase> {};

// A reached ending either leaves for its ending screen or opens a dialog on the page; a locked one
// changes nothing and makes no sound. Both endings are set to the same state, so the button alone
// makes the difference.
TEST_P(HomeReplay, ReachedEndingsReplayLockedOnesDoNothing) {
    const ReplayCase& c = GetParam();
    set(keys::followerClear(c.follower), c.reached);
    set(keys::followerFire(c.follower), c.reached);
    openHome(c.follower, kScreenTalk);
    EXPECT_EQ(find(std::string(c.button) + "/lock") == nullptr, c.reached);
    tap(c.button);
    auto* gm = GameManager::getInstance();
    EXPECT_EQ(gm->mScreenType, c.screenAfter);
    // The replay leaves the previous screen untouched and notes the way back in mEndingReturnType
    // instead. The page is opened from the talk screen so that a value overwritten with the home
    // screen would show.
    EXPECT_EQ(gm->mPrevScreenType, kScreenTalk);
    if (c.screenAfter != kScreenHome) {
        EXPECT_EQ(gm->mEndingReturnType, kScreenHome);
    }
    EXPECT_EQ(dialogs(), c.dialog ? std::vector<std::string>{c.dialog} : std::vector<std::string>{});
    EXPECT_EQ(effects(), c.reached ? 1 : 0);
}

// The two followers mirror each other: for 1 the flaming button leads to an ending screen and the
// normal one to the dialog, for 7 it is the other way round.
INSTANTIATE_TEST_SUITE_P(, HomeReplay, testing::Values(
    ReplayCase{1, "btnNormalEnd", true, kScreenHome, "res/DialogEnd.csb"},
    ReplayCase{1, "btnFlamingEnd", true, kScreenFireEnding, nullptr},
    ReplayCase{7, "btnNormalEnd", true, kScreenTrueEnding, nullptr},
    ReplayCase{7, "btnFlamingEnd", true, kScreenHome, "res/DialogEnd.csb"},
    ReplayCase{1, "btnNormalEnd", false, kScreenHome, nullptr},
    ReplayCase{7, "btnFlamingEnd", false, kScreenHome, nullptr}));

TEST_F(HomeScreen, TheBackArrowReturnsOnlyToTheScreensItKnows) {
    for (int prev : {kScreenTimeline, kScreenReply, kScreenTalk, kScreenMail, kScreenDetail, kScreenNews, kScreenMyPage}) {
        openHome(1, prev);
        tap("btnHomeBack");
        // From the news or my page the tap must change neither field. From the others the two
        // swap: coming from mail, the current screen becomes mail and the previous one home.
        bool known = prev != kScreenNews && prev != kScreenMyPage;
        auto* gm = GameManager::getInstance();
        EXPECT_EQ(gm->mScreenType, known ? prev : kScreenHome) << "from " << prev;
        EXPECT_EQ(gm->mPrevScreenType, known ? kScreenHome : prev) << "from " << prev;
    }
}

}  // namespace
