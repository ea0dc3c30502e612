// Follower 6's mail: the bubbles and their heights, the failure mark on replies of choice set 9
// while the gauge stays under 60, the lines that close the thread at its ends, the badge and the
// game-over dialog, and the icon that leads to the follower's home page.
#include <gtest/gtest.h>

#include "screens/tm_home_scene.hpp"
#include "screens/tm_mail_scene.hpp"
#include "support/screen_world.hpp"

using namespace tmtest;
using namespace state;

namespace {

constexpr int kMail = 6;

class MailScreen : public ScreenWorld {
protected:
    // Released and with its profile dialog already marked, follower 6 is in the same state for
    // every test; each test then adds only its thread and flags.
    void SetUp() override {
        ScreenWorld::SetUp();
        set(keys::followerRelease(kMail), true);
        set(keys::followerProfileDialog(kMail), true);
    }
    Common& openMail() { return open<TmMailScene>(kScreenMail, kMail, kScreenTimeline); }
    // Gives null for an item that is not a mail, such as the closing notice, and throws when the
    // index is past the end of the list.
    TlLayoutPtr cell(size_t i) const { return std::dynamic_pointer_cast<TlLayout>(items().at(i)); }
    // A missing node and a node that is not a label both give an empty text, so a lookup can be
    // passed in unchecked.
    std::string label(const eng::NodePtr& node) const {
        auto l = std::dynamic_pointer_cast<eng::Label>(node);
        return l ? l->getString() : "";
    }
};

struct MarkCase {
    float gauge;
    int branch;
    bool undelivered;
};

class MailMarks : public MailScreen, public testing::WithParamInterface<MarkCase> {};

// Both conditions are needed for the failure mark: the reply's branch must be 9 and the gauge
// under 60. The follower's line comes first in the thread, so the reply is cell 1.
TEST_P(MailMarks, RepliesOfSetNineUnderSixtyAreNotDelivered) {
    const MarkCase& c = GetParam();
    set(keys::followerFireGauge(kMail), c.gauge);
    thread(kMail, {code(kMail, kClassThread, 0, 0, kEpoch - 60), code(kMail, kClassReply, c.branch, 0, kEpoch - 30)});
    openMail();
    auto reply = cell(1);
    ASSERT_TRUE(reply);
    // Character 0 is the player.
    EXPECT_EQ(reply->mCharaId, 0);
    // The failure text takes the place of the date in the same label.
    EXPECT_EQ(label(reply->findDescendant("mailDate")), c.undelivered ? "訊息傳送失敗" : "01/01");
    auto mark = reply->findDescendant("mailFailMark");
    EXPECT_EQ(mark != nullptr, c.undelivered);
    auto bubble = reply->findDescendant("mailBubble");
    float w = bubble->getContentSize().width;
    const float right = 640 - 82;  // the player's side ends left of the fire gauge
    // The mark needs 30 points more room, so the bubble moves left by that much. With right at
    // 558, a bubble 200 wide starts at 328, or at 298 with the mark.
    EXPECT_FLOAT_EQ(bubble->getPositionX(), right - (w + (c.undelivered ? 60 : 30)));
    if (mark) {
        // With this anchor the x position is the mark's right edge, 558 - 9 = 549.
        EXPECT_EQ(mark->getAnchorPoint(), (eng::Vec2{1, 0}));
        EXPECT_FLOAT_EQ(mark->getPositionX(), right - 9);
    }
}

// 59 and 60 fix the border, with 60 itself delivered; the last row has a low gauge but another
// choice set.
INSTANTIATE_TEST_SUITE_P(, MailMarks, testing::Values(MarkCase{59, 9, true}, MarkCase{60, 9, false},
                                                      MarkCase{10, 0, false}));

TEST_F(MailScreen, ABubbleLowerThanTheIconTakesTheIconsHeight) {
    thread(kMail, {code(kMail, kClassThread, 0, 0, kEpoch - 60)});
    auto& mail = openMail();
    auto first = cell(0);
    float icon = first->findDescendant("iconHit")->getParent()->getContentSize().height;
    float date = first->findDescendant("mailDate")->getContentSize().height;
    // The height below holds only while the icon is the taller of the two. If the line's text
    // grows past it, this stops the test instead of reporting a wrong height.
    ASSERT_LT(first->findDescendant("mailBubble")->getContentSize().height, icon);
    EXPECT_FLOAT_EQ(first->mHeight, icon + date + 25);
    // With a single mail the list is exactly as high as its cell.
    EXPECT_FLOAT_EQ(mail.mListHeight, first->mHeight);
    EXPECT_EQ(first->mCharaId, kMail);
}

TEST_F(MailScreen, TheNormalEndClosesWithTheGreyLineAndNoDialog) {
    set(keys::followerClearNow(kMail), true);
    set(keys::followerBlock(kMail), true);
    thread(kMail, {code(kMail, kClassThread, 0, 0, kEpoch - 60), code(kMail, kClassReply, 9, 0, kEpoch - 30)});
    auto& mail = openMail();
    // Two mails and the notice. The notice is no TlLayout, so it is read through items() and not
    // through cell().
    ASSERT_EQ(items().size(), 3u);
    EXPECT_EQ(items().back()->getName(), "mailNotice");
    EXPECT_EQ(items().back()->getContentSize().height, 70);
    // The notice's 70 has to be counted in the list height along with the cells.
    EXPECT_FLOAT_EQ(mail.mListHeight, cell(0)->mHeight + cell(1)->mHeight + 70);
    EXPECT_EQ(find("btnPlayback"), nullptr);
    EXPECT_EQ(dialogs(), std::vector<std::string>{});
    ASSERT_TRUE(button("btnOpen"));
    EXPECT_FALSE(button("btnOpen")->isEnabled());  // the closed bar
}

// The first opening stores that the dialog was shown, so the second opens none, while the replay
// button is still there to tap.
TEST_F(MailScreen, TheFlamingEndShowsItsDialogOnceAndAlwaysTheReplay) {
    set(keys::followerFireNow(kMail), true);
    thread(kMail, {code(kMail, kClassThread, 0, 0, kEpoch - 60)});
    openMail();
    EXPECT_EQ(dialogs(), std::vector<std::string>{"res/DialogGameOver.csb"});
    EXPECT_TRUE(get(keys::followerFireDialog(kMail)));
    openMail();
    EXPECT_EQ(dialogs(), std::vector<std::string>{});
    tap("btnPlayback");
    auto* gm = GameManager::getInstance();
    EXPECT_EQ(gm->mScreenType, kScreenFireEnding);
    EXPECT_EQ(gm->mEndingReturnType, kScreenMail);
    // The mail screen's own previous screen survives the replay; only the return type names the
    // mail.
    EXPECT_EQ(gm->mPrevScreenType, kScreenTimeline);
}

// The counterpart to the closed bar of the normal end: the thread ends with the follower's line
// and no ending is set, so the bar can be opened.
TEST_F(MailScreen, AFollowersLastLineOffersItsChoices) {
    thread(kMail, {code(kMail, kClassThread, 0, 0, kEpoch - 60)});
    openMail();
    auto open = button("btnOpen");
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->isEnabled());
}

TEST_F(MailScreen, OpeningTheMailClearsItsBadge) {
    set(keys::mailNoticeBadge, true);
    thread(kMail, {code(kMail, kClassThread, 0, 0, kEpoch - 60)});
    openMail();
    EXPECT_FALSE(get(keys::mailNoticeBadge));
}

TEST_F(MailScreen, TheFollowersIconOpensItsHomePage) {
    thread(kMail, {code(kMail, kClassThread, 0, 0, kEpoch - 60)});
    openMail();
    // Another follower is made current on purpose: if the tap relied on this value, the home page
    // of 3 would open instead of the one the cell belongs to.
    GameManager::getInstance()->mFollowerId = 3;
    tap(cell(0)->findDescendant("iconHit"));
    auto* gm = GameManager::getInstance();
    EXPECT_EQ(gm->mScreenType, kScreenHome);
    EXPECT_EQ(gm->mPrevScreenType, kScreenMail);
    EXPECT_EQ(gm->mFollowerId, kMail);
}

// A reply picked on the mail screen arrives as the player's bubble.
TEST_F(MailScreen, APickedReplyArrivesAsAMail) {
    thread(kMail, {code(kMail, kClassThread, 0, 0, kEpoch - 60)});
    openMail();
    tap("btnOpen");
    // The choices need some frames after the bar is tapped before one of them can be picked.
    frames(20);
    tap("btnChoice00");
    ASSERT_EQ(items().size(), 2u);
    EXPECT_EQ(cell(1)->mCharaId, 0);
    EXPECT_EQ(cell(1)->mClassId, kClassReply);
    EXPECT_NE(cell(1)->findDescendant("mailBubble"), nullptr);
}

}  // namespace
