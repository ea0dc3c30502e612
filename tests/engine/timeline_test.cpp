// Layout animations driven frame by frame: poses between key frames, frame events in order, the
// end callback, looping, and a fresh animation taking over the node from the one before.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/director.hpp"
#include "engine/file_utils.hpp"
#include "engine/layout_loader.hpp"
#include "engine/node_path.hpp"

using namespace eng;

namespace {

constexpr float kFrame = 1.f / 60.f;
using Events = std::vector<std::pair<std::string, std::string>>;

class TimelineTest : public testing::Test {
protected:
    void SetUp() override {
        mSavedPaths = FileUtils::get().searchPaths();
        FileUtils::get().addSearchPath(TM_FIXTURES "/layouts", true);
        scene = Scene::create();
        Director::get().runWithScene(scene);
    }
    void TearDown() override {
        FileUtils::get().clearSearchPaths();
        for (auto& p : mSavedPaths) FileUtils::get().addSearchPath(p);
        Director::destroy();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::get().step(kFrame);
    }
    // The layout on the scene with its timeline running on the root.
    std::pair<NodePtr, TimelinePtr> load(const std::string& file) {
        NodePtr root = LayoutLoader::load(file);
        TimelinePtr t = LayoutLoader::loadTimeline(file);
        EXPECT_TRUE(root && t) << LayoutLoader::lastError();
        scene->addChild(root);
        t->runOn(root);
        return {root, t};
    }
    ScenePtr scene;
    std::vector<std::string> mSavedPaths;
};

}  // namespace

TEST_F(TimelineTest, PosesBetweenKeyFrames) {
    auto [root, t] = load("dialog.csb");
    NodePtr dialog = findNodeByPath(root, "spriteDialog");
    NodePtr bg = findNodeByPath(root, "bg");
    NodePtr close = findNodeByPath(root, "btnClose");
    struct Case {
        int frame;
        float scaleX, scaleY;
        int opacity;
        bool closeVisible;
    };
    const Case cases[] = {
        {0, 0, 0, 0, false},       {5, 0.6f, 0.6f, 0, false},  // opacity holds: a step key
        {10, 1.2f, 1.2f, 200, false}, {15, 1.1f, 1.1f, 150, true},
        {20, 1, 1, 100, true},     {35, 0.5f, 0.75f, 100, true},  // after its last key a track holds
        {60, 0, 0.5f, 100, true},
    };
    for (const auto& c : cases) {
        t->gotoFrameAndPause(c.frame);
        EXPECT_NEAR(dialog->getScaleX(), c.scaleX, 1e-4) << c.frame;
        EXPECT_NEAR(dialog->getScaleY(), c.scaleY, 1e-4) << c.frame;
        EXPECT_EQ(bg->getOpacity(), c.opacity) << c.frame;
        EXPECT_EQ(close->isVisible(), c.closeVisible) << c.frame;
    }
    // Played, the same poses come frame by frame.
    t->play("show", false);
    EXPECT_EQ(dialog->getScale(), 0);  // the first pose at once, before any frame is drawn
    frames(5);
    EXPECT_EQ(t->getCurrentFrame(), 5);
    EXPECT_NEAR(dialog->getScale(), 0.6f, 1e-4);
}

TEST_F(TimelineTest, FiresEachFrameEventOnceInOrderAndEndsOnce) {
    auto [root, t] = load("dialog.csb");
    Events events;
    int ends = 0;
    t->setFrameEventCallFunc([&](const std::string& e, const std::string& node) { events.push_back({e, node}); });
    t->setLastFrameCallFunc([&] { ++ends; });
    ASSERT_TRUE(t->play("show", false));
    frames(19);
    EXPECT_EQ(events, (Events{{"open", ""}, {"pop", "spriteDialog"}}));
    EXPECT_EQ(ends, 0);
    frames(40);
    EXPECT_EQ(events, (Events{{"open", ""}, {"pop", "spriteDialog"}, {"done", ""}}));  // nothing of "hide"
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(t->isPlaying());
    EXPECT_EQ(t->getCurrentFrame(), 20);

    EXPECT_FALSE(t->play("missing", false));
    ASSERT_TRUE(t->play("hide", false));
    frames(10);
    EXPECT_EQ(events.back(), (std::pair<std::string, std::string>{"gone", "spriteDialog"}));
    EXPECT_EQ(ends, 2);
}

TEST_F(TimelineTest, LoopingAnimationRepeatsUntilStopped) {
    auto [root, t] = load("arrow.csb");
    NodePtr right = findNodeByPath(root, "spriteRight");
    int ends = 0, turns = 0;
    t->setLastFrameCallFunc([&] { ++ends; });
    t->setFrameEventCallFunc([&](const std::string&, const std::string&) { ++turns; });
    t->play("show", true);
    frames(95);  // three passes of 30 frames and 5 frames into the fourth
    EXPECT_TRUE(t->isPlaying());
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(turns, 3);
    EXPECT_EQ(t->getCurrentFrame(), 5);
    EXPECT_NEAR(right->getPositionX(), 5, 1e-4);
    EXPECT_NEAR(right->getPositionY(), 10, 1e-4);
    t->stop();
    frames(60);
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(t->getCurrentFrame(), 5);
}

TEST_F(TimelineTest, AnimationStopsWithItsNodeAndGivesWayToANewOne) {
    auto [root, first] = load("dialog.csb");
    int firstEnds = 0;
    first->setLastFrameCallFunc([&] { ++firstEnds; });
    first->play("show", false);
    frames(5);

    // The reply bar's way: a fresh timeline of the same file replaces the running one.
    TimelinePtr second = LayoutLoader::loadTimeline("dialog.csb");
    second->play("hide", false);
    second->runOn(root);
    frames(30);
    EXPECT_EQ(firstEnds, 0);
    EXPECT_FALSE(second->isPlaying());
    EXPECT_NEAR(findNodeByPath(root, "spriteDialog")->getScaleY(), 0.5f, 1e-4);

    // Played before its node is on the scene, it waits for it; taken off the scene, it stops.
    NodePtr arrow = LayoutLoader::load("arrow.csb");
    TimelinePtr loop = LayoutLoader::loadTimeline("arrow.csb");
    int ends = 0;
    loop->setLastFrameCallFunc([&] { ++ends; });
    loop->play("show", true);
    loop->runOn(arrow);
    frames(40);
    EXPECT_EQ(loop->getCurrentFrame(), 0);
    scene->addChild(arrow);
    frames(40);
    EXPECT_EQ(ends, 1);
    arrow->removeFromParent();
    frames(60);
    EXPECT_EQ(ends, 1);
}
