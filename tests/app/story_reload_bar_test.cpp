// A story taken again rebuilds the screen the player is on; the reply bar they had open stays
// open on the new screen when a choice is still due there, and a closed one stays closed.
#include <gtest/gtest.h>

#include "app/story_reload.hpp"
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
