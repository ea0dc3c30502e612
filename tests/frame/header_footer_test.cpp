// The header and footer: who waits for an answer, the badges, the dimmed tab, where the tabs and
// back buttons lead from each screen, and the header each screen type gets.
#include <gtest/gtest.h>

#include "engine/label.hpp"
#include "engine/sprite.hpp"
#include "state/node_tags.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"
#include "support/dialog_world.hpp"

namespace {

using Tab = Common::FooterTab;
using Kind = eng::Transition::Kind;

// Tests here write follower state to the store first, then open a screen and read back its nodes,
// sounds and dialogs. The helpers build the threads and look inside the footer's badges.
class HeaderFooter : public tmtest::DialogWorld {
protected:
    // A thread of `lines` lines whose last one is of class `last` (the ones before are replies).
    void thread(int follower, int lines, int last) {
        // With `lines` 0 nothing is added and the thread stays empty; with 1 the single line
        // already has class `last`. For 3 lines the classes run 3, 3, `last`, and the line number
        // goes into the code as its index.
        for (int i = 0; i < lines; ++i)
            state::appendReplyLine(*store, follower,
                                   state::buildTmeetCode("01/01", follower, i == lines - 1 ? last : 3, 0, i, 1, 1767225600));
        store->flush();
    }
    // Produces the state of the "spoke last" row below: released, in the talk list, and a two-line
    // thread that ends with the follower's own line. The block and ending flags are not touched,
    // so they must still be off for the follower to count as waiting.
    void waiting(int follower) {
        set(state::keys::followerRelease(follower), true);
        set(state::keys::followerAddTalklist(follower), true);
        thread(follower, 2, state::kClassThread);
    }
    // The label or mark inside the badge on a footer button; "" for no badge.
    std::string badgeOn(const eng::ButtonPtr& b) {
        // A badge is taken to be the button's first child and its content the badge's first child,
        // so a button that gained another child in front would be misread here.
        if (!b || b->getChildren().empty()) return "";
        auto& inside = b->getChildren().front()->getChildren();
        // An empty badge answers "?" and not "", so a test that expects no badge still notices it.
        if (inside.empty()) return "?";
        if (auto label = std::dynamic_pointer_cast<eng::Label>(inside.front())) return label->getString();
        // The cast is unchecked: whatever is not a label has to be a sprite, so a new kind of
        // badge content needs its own branch above this line.
        return std::static_pointer_cast<eng::Sprite>(inside.front())->getSource();
    }
};

// The first row is the state that makes a follower wait, and the rows after it change a single
// field of it, so a failing row points at the condition that broke.
TEST_F(HeaderFooter, AFollowerWaitsOnlyWhenEveryConditionHolds) {
    struct Case {
        const char* what;
        bool release, talklist, block, clearNow, fireNow;
        // `lastClass` has no effect when `lines` is 0, because no line is written.
        int lines, lastClass;
        bool waits;
    };
    const Case cases[] = {
        {"spoke last", true, true, false, false, false, 2, state::kClassThread, true},
        {"one opening line", true, true, false, false, false, 1, state::kClassThread, true},
        {"the player spoke last", true, true, false, false, false, 2, state::kClassReply, false},
        {"no line yet", true, true, false, false, false, 0, state::kClassThread, false},
        {"not released", false, true, false, false, false, 2, state::kClassThread, false},
        {"not in the talk list", true, false, false, false, false, 2, state::kClassThread, false},
        {"blocked", true, true, true, false, false, 2, state::kClassThread, false},
        {"at its normal end", true, true, false, true, false, 2, state::kClassThread, false},
        {"at its flaming end", true, true, false, false, true, 2, state::kClassThread, false},
    };
    // One screen serves all the rows, so `isMenuBadge` has to follow the store on each call:
    // follower 1 is expected to wait in the first row and not to wait in the eighth.
    Common& s = open(kScreenTimeline);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        int f = int(i % 7) + 1;  // seven followers: the last cases start a follower's thread afresh
        // Rows eight and nine come back to followers 1 and 2, which by then hold two lines and
        // one. Dropping the line index lets the row's own lines be the whole thread.
        state::erase(*store, state::keys::replyLineIndex(f));
        set(state::keys::followerRelease(f), c.release);
        set(state::keys::followerAddTalklist(f), c.talklist);
        set(state::keys::followerBlock(f), c.block);
        set(state::keys::followerClearNow(f), c.clearNow);
        set(state::keys::followerFireNow(f), c.fireNow);
        thread(f, c.lines, c.lastClass);
        EXPECT_EQ(s.isMenuBadge(f), c.waits) << c.what;
    }
}

TEST_F(HeaderFooter, BadgesCountWaitingFollowersAndUnreadNewsAndSoundOnce) {
    // Follower 7 also gets `followerFire` below and still belongs to the talk count of 3: what
    // ends the waiting is `followerFireNow`, a separate key.
    for (int f : {1, 4, 7}) waiting(f);
    // Four followers end up flamed: 2, 3, 5 and 7. Number 3 is read and 7 has no item, which
    // leaves the 2 expected for the news badge.
    for (int f : {2, 5}) set(state::keys::followerFire(f), true);  // unread news
    set(state::keys::followerFire(3), true);
    set(state::keys::followerShowNews(3), true);                   // read
    set(state::keys::followerFire(7), true);                       // follower 7 has no news item
    set(state::keys::timelineBadge, true);
    set(state::keys::mailNoticeBadge, true);
    // The talk screen is used because a screen clears the badge flag of its own tab; opened on the
    // timeline, the timeline mark checked below would be gone.
    Common& s = open(kScreenTalk);
    EXPECT_EQ(s.getTalkMenuBadgeCount(), 3);
    EXPECT_EQ(s.getNewsMenuBadgeCount(), 2);

    s.createFooter();
    EXPECT_TRUE(effects().empty()) << "the footer draws its badges silently";
    EXPECT_EQ(badgeOn(s.mBtnTalk), "3");
    EXPECT_EQ(badgeOn(s.mBtnNews), "2");
    EXPECT_EQ(badgeOn(s.mBtnTimeline), "batch_bikkurimark.png");
    EXPECT_EQ(badgeOn(s.mBtnMail), "batch_bikkurimark.png");
    EXPECT_EQ(badgeOn(s.mBtnMypage), "");
    // The badge's position is in the button's own coordinates: 10 past its width and 7 short of
    // its height, so it sits over the corner.
    auto badge = s.mBtnNews->getChildren().front();
    EXPECT_EQ(badge->getPosition(), (eng::Vec2{s.mBtnNews->getContentSize().width + 10, s.mBtnNews->getContentSize().height - 7}));

    // Four badges are drawn again by this call, for talk, news, timeline and mail, yet effect 28
    // is expected a single time: the sound goes with the update and not with the badge.
    s.updateFooterBadge(true);
    EXPECT_EQ(effects(), std::vector<int>{28});
    EXPECT_EQ(s.mBtnTalk->getChildren().size(), 1u) << "a redrawn badge replaces the old one";
}

// Followers 1 to 6 each have a news item about their flaming; follower 7 has none.
TEST_F(HeaderFooter, EachFlamedFollowerUpToSixCountsForTheNewsBadge) {
    Common& s = open(kScreenTalk);
    for (int f = 1; f <= 7; ++f) {
        // Exactly one follower is flamed in each round, so the count of 1 or 0 speaks for follower
        // f alone and leaves nothing over from the round before.
        for (int other = 1; other <= 7; ++other) set(state::keys::followerFire(other), other == f);
        set(state::keys::followerShowNews(f), false);
        // For follower 7 the answer is 0 even while unread, which keeps the badge from announcing
        // an item the news list does not have.
        EXPECT_EQ(s.getNewsMenuBadgeCount(), f <= 6 ? 1 : 0) << "follower " << f << " flamed, unread";
        set(state::keys::followerShowNews(f), true);
        EXPECT_EQ(s.getNewsMenuBadgeCount(), 0) << "follower " << f << " flamed, read";
    }
}

TEST_F(HeaderFooter, TheScreenShowingClearsItsOwnBadgeFlag) {
    set(state::keys::timelineBadge, true);
    Common& s = open(kScreenTimeline);
    s.createFooter();
    // Passing true asks for the sound, but with its flag cleared the timeline has no badge to
    // draw, and the update stays silent.
    s.updateFooterBadge(true);
    // The flag is checked in the store as well as on the button, so the mark cannot come back on
    // the next screen.
    EXPECT_FALSE(get(state::keys::timelineBadge));
    EXPECT_EQ(badgeOn(s.mBtnTimeline), "");
    EXPECT_TRUE(effects().empty()) << "no badge drawn, no sound";
}

TEST_F(HeaderFooter, OneTabIsDimmedForTheSectionShowing) {
    struct Case {
        int screen, prev;
        const char* dimmed;
    };
    // On a home page the section comes from the screen before it: 7 and 9 dim the talk tab, 6 and
    // 14 the timeline's, 11 the news, and 8 leaves all five bright.
    const Case cases[] = {
        {kScreenTimeline, 0, "btnTimeline"}, {kScreenDetail, 6, "btnTimeline"}, {kScreenTalk, 6, "btnTalk"},
        {kScreenNews, 6, "btnNews"},         {kScreenNewsDetail, 10, "btnNews"}, {kScreenMail, 6, "btnMail"},
        {kScreenMyPage, 6, "btnMypage"},     {kScreenHome, 6, "btnTimeline"},   {kScreenHome, 14, "btnTimeline"},
        {kScreenHome, 7, "btnTalk"},         {kScreenHome, 9, "btnTalk"},       {kScreenHome, 11, "btnNews"},
        {kScreenHome, 12, "btnMail"},        {kScreenHome, 13, "btnMypage"},    {kScreenHome, 8, ""},
    };
    for (const auto& c : cases) {
        Common& s = open(c.screen, c.prev);
        s.createFooter();
        // All five tabs are compared with the one name, so a second dimmed tab fails too. With an
        // empty name each tab is expected to be bright.
        for (const char* name : {"btnTimeline", "btnTalk", "btnNews", "btnMail", "btnMypage"})
            EXPECT_EQ(button(name)->isBright(), std::string(name) != c.dimmed)
                << name << " on screen " << c.screen << " after " << c.prev;
        EXPECT_EQ(s.getChildByTag(tags::kFooter), s.mFooter);
        EXPECT_EQ(s.mFooter->getLocalZOrder(), 10);
    }
}

// `footerTabMove` is called without a screen or a store: tab, current screen and previous screen
// decide the move between them.
TEST(FooterTabs, EachTabLeadsWhereItsSectionIs) {
    struct Case {
        Tab tab;
        int screen, prev, to;
        Kind kind;
    };
    // From screen 8 a tab can lead back to where the player was: Talk goes to 7 after 7 and to 9
    // after 9, both with `SlideInL`, but to 9 without a slide after 6. News and Mypage change
    // without a slide, and Mail uses `SlideInR`.
    const Case cases[] = {
        {Tab::Timeline, 6, 6, -1, Kind::None},    {Tab::Timeline, 8, 6, 6, Kind::SlideInL},
        {Tab::Timeline, 9, 6, 6, Kind::None},     {Tab::Timeline, 6, 9, 6, Kind::None},  // rebuilt
        {Tab::Timeline, 8, 9, 6, Kind::None},     {Tab::Talk, 9, 7, -1, Kind::None},
        {Tab::Talk, 6, 7, 9, Kind::None},         {Tab::Talk, 8, 7, 7, Kind::SlideInL},
        {Tab::Talk, 14, 7, 7, Kind::SlideInL},    {Tab::Talk, 8, 9, 9, Kind::SlideInL},
        {Tab::Talk, 9, 9, -1, Kind::None},        {Tab::Talk, 6, 9, 9, Kind::None},
        {Tab::Talk, 6, 13, 9, Kind::None},        {Tab::Talk, 8, 6, 9, Kind::None},
        {Tab::News, 10, 6, -1, Kind::None},       {Tab::News, 11, 10, 10, Kind::None},
        {Tab::News, 8, 10, 10, Kind::None},       {Tab::Mail, 6, 6, 12, Kind::SlideInR},
        {Tab::Mypage, 13, 6, -1, Kind::None},     {Tab::Mypage, 8, 13, 13, Kind::None},
    };
    for (const auto& c : cases) {
        auto move = Common::footerTabMove(c.tab, c.screen, c.prev);
        EXPECT_EQ(move.type, c.to) << "tab " << int(c.tab) << " on " << c.screen << " after " << c.prev;
        // A target of -1 means the tab leads nowhere, so the transition is not looked at and the
        // `Kind::None` in those rows is just a filler.
        if (move.type < 0) continue;
        EXPECT_EQ(move.transition.kind, c.kind) << "tab " << int(c.tab) << " on " << c.screen;
        if (c.kind != Kind::None) {
            EXPECT_FLOAT_EQ(move.transition.duration, 0.3f);
        }
    }
}

TEST(HeaderBack, BackReturnsToWhereTheScreenWasOpenedFrom) {
    struct Case {
        int screen, origin, to;
    };
    // Screen 7 returns to origins 6, 8, 9 and 14 and falls back to 6 for others such as 0 and 12.
    // Screen 12 turns origin 11 into 10, 14 leads to 6 although it was opened from 9, and 6 and 9
    // have no way back.
    const Case cases[] = {
        {7, 6, 6},   {7, 9, 9},   {7, 8, 8},   {7, 14, 14},  {7, 0, 6},   {7, 12, 6},  {11, 0, 10},
        {12, 6, 6},  {12, 8, 8},  {12, 9, 9},  {12, 10, 10}, {12, 11, 10}, {12, 13, 13}, {12, 14, 14},
        {12, 0, 6},  {14, 9, 6},  {6, 9, -1}, {9, 6, -1},
    };
    for (const auto& c : cases) {
        auto move = Common::headerBackMove(c.screen, c.origin);
        EXPECT_EQ(move.type, c.to) << "back on " << c.screen << " opened from " << c.origin;
        if (move.type >= 0) {
            EXPECT_EQ(move.transition.kind, Kind::SlideInL);
        }
    }
}

TEST_F(HeaderFooter, TabsWaitForTheTutorialButTheMailTabDoesNot) {
    Common& s = open(kScreenTimeline);
    s.createFooter();
    tap("btnTalk");
    EXPECT_EQ(GameManager::getInstance()->mScreenType, kScreenTimeline);
    EXPECT_TRUE(effects().empty());
    // Follower 6 has not been released here, so the mail tab answers with a sound and a dialog.
    // The next test releases that follower, and the same tab opens the mail screen.
    tap("btnMail");
    EXPECT_EQ(effects(), std::vector<int>{23});
    EXPECT_EQ(dialogs(), std::vector<std::string>{"res/DialogNotMail.csb"});
    // No move was made, so the tab must stay usable; the tabs that do lead away lock themselves,
    // as the next test shows.
    EXPECT_TRUE(s.mBtnMail->isEnabled());
}

TEST_F(HeaderFooter, TappedTabsRecordTheMoveAndLockThemselves) {
    set(state::keys::tutorialEnd, true);
    set(state::keys::followerRelease(6), true);
    set(state::keys::followerProfileDialog(6), true);  // the mail screen's first-visit dialog has its own sound
    auto* gm = GameManager::getInstance();
    struct Case {
        int screen, prev;
        const char* tab;
        int to;  // -1: stays
        bool sound, locked;
    };
    // Staying put has two forms: the timeline tab on the timeline still sounds and locks, while
    // the news and my page tabs on their own screens do neither.
    const Case cases[] = {
        {kScreenTalk, 6, "btnMail", kScreenMail, true, true},
        {kScreenTimeline, 7, "btnTalk", kScreenTalk, true, true},
        {kScreenTimeline, 6, "btnTimeline", -1, true, true},  // the timeline tab always locks and sounds
        {kScreenNews, 6, "btnNews", -1, false, false},        // the news tab on the news: nothing at all
        {kScreenMyPage, 6, "btnMypage", -1, false, false},
        {kScreenNewsDetail, 10, "btnMypage", kScreenMyPage, true, true},
    };
    for (const auto& c : cases) {
        Common& s = open(c.screen, c.prev, 2);
        s.createFooter();
        tap(c.tab);
        int now = c.to < 0 ? c.screen : c.to;
        EXPECT_EQ(gm->mScreenType, now) << c.tab << " on " << c.screen;
        // The previous screen is recorded with a move, so rows that stay have nothing to compare.
        if (c.to >= 0) {
            EXPECT_EQ(gm->mPrevScreenType, c.screen) << c.tab;
        }
        EXPECT_EQ(effects(), c.sound ? std::vector<int>{21} : std::vector<int>{}) << c.tab << " on " << c.screen;
        EXPECT_EQ(button(c.tab)->isEnabled(), !c.locked) << c.tab << " on " << c.screen;
    }
    // The last row went to my page, which keeps the follower given to `open`. The mail tab below
    // replaces that 2 with 6.
    EXPECT_EQ(gm->mFollowerId, 2);
    open(kScreenTalk, 6, 2).createFooter();
    tap("btnMail");
    EXPECT_EQ(gm->mFollowerId, 6);
    // The mail screen's back button needs to know where it was opened from, so the tap has to
    // store the origin along with the follower.
    EXPECT_EQ(gm->mThreadOriginType, kScreenTalk);
}

TEST_F(HeaderFooter, EachScreenTypeGetsItsTitleAndButtons) {
    struct Case {
        int screen, follower;
        bool ended;
        const char* title;
        bool back, retry, share;
    };
    // The same thread appears with and without an ending: the retry button is expected only in the
    // rows where `followerFire` is set. The share button belongs to the timeline row alone.
    const Case cases[] = {
        {kScreenTimeline, 1, false, "name_timeline.png", false, false, true},
        // a thread's title: the follower's icon and the name the story gives (the fixture renames follower 3)
        {kScreenReply, 3, false, "tmitter_icon_03.png 小焰", true, false, false},
        {kScreenReply, 3, true, "tmitter_icon_03.png 小焰", true, true, false},
        {kScreenMail, 6, true, "tmitter_icon_06.png Follower 6", true, true, false},
        {kScreenTalk, 1, false, "name_kaiwalist.png", false, false, false},
        {kScreenNews, 1, false, "name_news.png", false, false, false},
        {kScreenNewsDetail, 2, false, "name_news.png", true, false, false},
        {kScreenDetail, 1, false, "name_tubuyaki.png", true, false, false},
    };
    for (const auto& c : cases) {
        set(state::keys::followerFire(c.follower), c.ended);
        set(state::keys::headerBackBadge, true);
        Common& s = open(c.screen, kScreenTimeline, c.follower);
        s.createHeader();
        EXPECT_FALSE(get(state::keys::headerBackBadge)) << "every header clears the back flag";
        // An ASSERT is used because the lines below go through `mHeader` and would crash on a
        // missing header.
        ASSERT_EQ(s.getChildByTag(tags::kHeader), s.mHeader);
        EXPECT_EQ(s.mHeader->getLocalZOrder(), 10);
        EXPECT_EQ(s.mHeader->getPosition(), (eng::Vec2{320, 1136}));
        auto head = find("spriteHead");
        // The title is rebuilt as text: a plain title is the source of the head's sprite, a thread
        // title is its icon's source, a space and the name. A sprite overwrites what was collected
        // and a label appends, so the icon has to come before the name.
        std::string shown;
        for (auto& child : head->getChildren()) {
            if (auto sp = std::dynamic_pointer_cast<eng::Sprite>(child)) shown = sp->getSource();
            if (child->getName() != "threadTitle") continue;
            for (auto& part : child->getChildren()) {
                if (auto sp = std::dynamic_pointer_cast<eng::Sprite>(part)) shown = sp->getSource();
                if (auto l = std::dynamic_pointer_cast<eng::Label>(part)) shown += " " + l->getString();
            }
        }
        EXPECT_EQ(shown, c.title) << "screen " << c.screen;
        EXPECT_EQ(find("spriteBack")->isVisible(), c.back) << "screen " << c.screen;
        EXPECT_EQ(find("spriteRetry")->isVisible(), c.retry) << "screen " << c.screen;
        EXPECT_EQ(find("spriteShare")->isVisible(), c.share) << "screen " << c.screen;
        set(state::keys::followerFire(c.follower), false);
    }
    open(kScreenMyPage).createHeader();
    EXPECT_FALSE(find("spriteHead")->isVisible());
    EXPECT_FALSE(find("btnMovie")->isVisible());
}

TEST_F(HeaderFooter, TheBackBadgeShowsOnTheThreadOnly) {
    Common& s = open(kScreenReply, kScreenTimeline, 2);
    // `createHeader` clears the back flag, so the flag can be set only after it; set earlier,
    // there would be no badge for `updateHeader` to draw.
    s.createHeader();
    set(state::keys::headerBackBadge, true);
    set(state::keys::followerFireNow(2), true);
    s.updateHeader();
    auto badge = s.mHeader->getChildByTag(tags::kBackBadge);
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->getPosition(), (eng::Vec2{60, 55}));
    EXPECT_EQ(badge->getLocalZOrder(), 3);
    EXPECT_EQ(effects(), std::vector<int>{28});
    // Drawing the badge uses up the flag, so the next update does not sound again.
    EXPECT_FALSE(get(state::keys::headerBackBadge));
    // `followerFireNow` was set after the header was made, so the update itself has to refresh the
    // retry button.
    EXPECT_TRUE(find("spriteRetry")->isVisible()) << "a story that has just ended offers the retry";

    Common& t = open(kScreenTimeline);
    set(state::keys::headerBackBadge, true);
    // Without a header the update returns with the flag still set, and it is left for a screen
    // that can show it.
    t.updateHeader();
    EXPECT_TRUE(get(state::keys::headerBackBadge)) << "no header, nothing done";
    t.createHeader();
    set(state::keys::headerBackBadge, true);
    t.updateHeader();
    EXPECT_FALSE(t.mHeader->getChildByTag(tags::kBackBadge));
    EXPECT_FALSE(get(state::keys::headerBackBadge)) << "silently cleared elsewhere";
    EXPECT_TRUE(effects().empty());
}

TEST_F(HeaderFooter, HeaderButtonsActOnceTheTutorialIsOver) {
    auto* gm = GameManager::getInstance();
    gm->mThreadOriginType = kScreenTalk;
    // The tutorial flag is not set yet, so the tap must leave the screen type as it was.
    open(kScreenReply, kScreenTalk, 2).createHeader();
    tap("btnBack");
    EXPECT_EQ(gm->mScreenType, kScreenReply) << "the back button waits for the tutorial";

    set(state::keys::tutorialEnd, true);
    open(kScreenReply, kScreenTalk, 2).createHeader();
    tap("btnBack");
    EXPECT_EQ(gm->mScreenType, kScreenTalk);
    EXPECT_EQ(gm->mPrevScreenType, kScreenReply);

    set(state::keys::followerClear(2), true);
    // `followerClear` is an ending as well, and it brings up the retry button that the tap needs.
    open(kScreenReply, kScreenTalk, 2).createHeader();
    tap("btnRetry");
    EXPECT_EQ(dialogs(), std::vector<std::string>{"res/DialogRetry.csb"});

    open(kScreenTimeline).createHeader();
    tap("btnShare");
    EXPECT_EQ(effects(), std::vector<int>{20});
    // `back()` on an empty list is undefined, so the test stops here if the share button called
    // nothing.
    ASSERT_FALSE(host.callTexts().empty());
    EXPECT_EQ(host.callTexts().back(), "showShareDialog(\"Playing Tmitter\", \"twitter.android\", \"shareimg.jpg\")");
}

}  // namespace
