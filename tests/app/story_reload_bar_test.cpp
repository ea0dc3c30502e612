// A story taken again rebuilds the screen the player is on; the reply bar they had open stays
// open on the new screen when a choice is still due there, and a closed one stays closed. A
// place the new story no longer holds moves back to the nearest one it does, and says so.
#include <gtest/gtest.h>

#include "app/startup_notice.hpp"
#include "app/story_reload.hpp"
#include "state/tmeet_lists.hpp"
#include "screens/tm_mail_scene.hpp"
#include "support/screen_world.hpp"

using namespace tmtest;
using namespace state;

namespace {

constexpr int kMail = 6;

class ReloadedBar : public ScreenWorld {
protected:
    void SetUp() override {
        ScreenWorld::SetUp();
        set(keys::followerRelease(kMail), true);
        set(keys::followerProfileDialog(kMail), true);
        thread(kMail, {code(kMail, kClassThread, 0, 0, kEpoch - 60)});
        open<TmMailScene>(kScreenMail, kMail, kScreenTimeline);
    }
    // The screen running once the reload's rebuild has taken its place.
    Common* reloaded() {
        EXPECT_TRUE(app::StoryReload::reload().empty());
        frames(30);
        auto scene = eng::Director::get().getRunningScene();
        return scene ? dynamic_cast<Common*>(scene->getChildren().front().get()) : nullptr;
    }
};

}  // namespace

TEST_F(ReloadedBar, AnOpenBarStaysOpen) {
    tap("btnOpen");
    frames(20);
    ASSERT_TRUE(screen->replyBarIsOpen());
    Common* now = reloaded();
    ASSERT_TRUE(now);
    EXPECT_NE(now, screen.get());  // built again from the story just taken
    EXPECT_TRUE(now->replyBarIsOpen());
}

TEST_F(ReloadedBar, AClosedBarStaysClosed) {
    ASSERT_FALSE(screen->replyBarIsOpen());
    Common* now = reloaded();
    ASSERT_TRUE(now);
    EXPECT_NE(now, screen.get());
    EXPECT_FALSE(now->replyBarIsOpen());
}

TEST_F(ReloadedBar, APlaceTheStoryNoLongerHoldsMovesBackToTheLastItDoes) {
    // The answer to the pick stands at an entry the story has no more (an answer cut from it):
    // the thread goes back to the pick, which waits for its answer again; the timeline drops
    // its post of the cut entry and keeps the others.
    std::string pick = code(kMail, kClassReply, 0, 0, kEpoch - 50);
    thread(kMail, {code(kMail, kClassThread, 0, 0, kEpoch - 60), pick, code(kMail, kClassThread, 0, 999, kEpoch - 40),
                   code(kMail, kClassReply, 0, 1, kEpoch - 30)});
    std::string first = code(kMail, kClassFirst, 0, 0, kEpoch - 70);
    timeline({first, code(kMail, kClassThread, 0, 999, kEpoch - 40), first});
    open<TmMailScene>(kScreenMail, kMail, kScreenTimeline);
    app::StartupNotice::dismiss();
    Common* now = reloaded();
    ASSERT_TRUE(now);
    EXPECT_EQ(get(keys::replyLineIndex(kMail)), 2);
    EXPECT_EQ(lastReplyLine(*store, kMail), pick);
    EXPECT_EQ(get(keys::replyLine(kMail, 2)), "");
    EXPECT_EQ(get(keys::timeLineIndex), 2);
    EXPECT_EQ(get(keys::timeLine(1)), first);
    EXPECT_TRUE(app::StartupNotice::showing());
    EXPECT_EQ(now->mMainList->getItems().size(), 2u);  // the opening mail and the pick
}
