// What a long list costs to draw and what it shows: the posts scrolled off the screen add no
// call to the graphics device, and skipping them changes no pixel, wherever the list stands.
#include <gtest/gtest.h>

#include "engine/renderer.hpp"
#include "screens/tm_reply_scene.hpp"
#include "screens/tm_time_line_scene.hpp"
#include "support/screen_world.hpp"

using namespace tmtest;
using namespace state;

namespace {

class ListDrawing : public ScreenWorld {
protected:
    // `posts` posts of follower 1, the newest the same whatever the count; every third has a picture.
    void longTimeline(int posts) {
        std::vector<std::string> codes;
        for (int i = posts - 1; i >= 0; --i) codes.push_back(code(1, kClassTmeet, 0, i % 35, kEpoch - 60 * (i + 1)));
        timeline(codes);
    }

    // A frame as the window draws it, and what it cost.
    std::vector<uint32_t> frame(int* calls = nullptr) {
        eng::Director::get().render();
        if (calls) *calls = video().renderer().drawCalls();
        return video().pixels();
    }

    std::vector<uint32_t> frameOfEverything() {
        video().renderer().setSkippingHidden(false);
        auto px = frame();
        video().renderer().setSkippingHidden(true);
        return px;
    }

    eng::ListView& list() { return *screen->mMainList; }
};

TEST_F(ListDrawing, PostsOffTheScreenAddNoDrawCall) {
    int calls[2] = {0, 0};
    std::vector<uint32_t> shown[2];
    const int posts[2] = {12, 82};
    for (int k = 0; k < 2; ++k) {
        longTimeline(posts[k]);
        open<TmTimeLineScene>(kScreenTimeline);
        frames(60);
        shown[k] = frame(&calls[k]);
    }
    EXPECT_GT(list().getItems().size(), 12u);
    EXPECT_LE(calls[1], calls[0]);
    EXPECT_TRUE(shown[1] == shown[0]) << "the same newest posts look different";
}

TEST_F(ListDrawing, AThreadOffTheScreenAddsNoDrawCall) {
    int calls[2] = {0, 0};
    const int lines[2] = {21, 41};  // both fill the screen
    for (int k = 0; k < 2; ++k) {
        std::vector<std::string> codes;
        for (int i = 0; i < lines[k]; ++i)
            codes.push_back(i % 2 == 0 ? code(1, kClassThread, 0, 0, kEpoch - 100 + i) : code(1, kClassReply, 0, 0, kEpoch - 100 + i));
        thread(1, codes);
        set(keys::followerProfileDialog(1), true);
        open<TmReplyScene>(kScreenReply);
        frames(60);
        list().jumpToTop();  // the first lines, the same in both
        frame(&calls[k]);
    }
    EXPECT_EQ(list().getItems().size(), 41u);
    EXPECT_LE(calls[1], calls[0]);
}

// Scrolled a third of a screen at a time from the top to the end: every frame the same as when
// everything is drawn, so each post's cell shows as it should wherever it stands.
TEST_F(ListDrawing, ScrolledThroughEveryPostEachCellShowsAsDrawnInFull) {
    longTimeline(40);
    open<TmTimeLineScene>(kScreenTimeline);
    frames(60);
    eng::ListView& l = list();
    float top = l.getInnerContainerPosition().y;
    int steps = 0;
    for (float y = top; y <= 0; y += l.getContentSize().height / 3, ++steps) {
        l.setInnerContainerPosition({0, y});
        ASSERT_TRUE(frame() == frameOfEverything()) << "at " << y;
    }
    EXPECT_GT(steps, 10);
}

TEST_F(ListDrawing, APostScrolledOutAndBackIsTheSamePicture) {
    longTimeline(40);
    open<TmTimeLineScene>(kScreenTimeline);
    frames(60);
    auto before = frame();
    auto& touches = eng::Director::get().touches();
    for (int drags = 0; drags < 6; ++drags) {  // down to the end, a frame drawn after every move
        touches.began({320, 300});
        for (int i = 1; i <= 20; ++i) {
            touches.moved({320, 300 + 30.f * float(i)});
            frames(1);
            frame();
        }
        touches.ended({320, 900});
        frames(120);
    }
    EXPECT_FALSE(frame() == before);
    list().jumpToTop();
    frames(1);
    EXPECT_TRUE(frame() == before);
}

}  // namespace
