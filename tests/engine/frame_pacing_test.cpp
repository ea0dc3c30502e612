// What lets the window sleep: how long until the next scheduled step is due (nothing while
// anything moves), and the frame drawn again only when it would look different.
#include <gtest/gtest.h>

#include "engine/action.hpp"
#include "engine/director.hpp"
#include "engine/sprite.hpp"
#include "support/headless_video.hpp"

using namespace eng;

namespace {

// Every step has this fixed length, so frame counts turn into times: 30 frames are half a second.
constexpr float kFrame = 1.f / 60.f;

class FramePacing : public tmtest::HeadlessVideoTest {
protected:
    void SetUp() override {
        HeadlessVideoTest::SetUp();
        Director::get().setRenderer(&video().renderer());
        scene = Scene::create();
        Director::get().runWithScene(scene);
    }
    // The director is reached through a global get(), so it is destroyed after each test to keep
    // its scene and steps from the next one.
    void TearDown() override { Director::destroy(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::get().step(kFrame);
    }
    double due() const { return Director::get().secondsToNextStep(); }
    // The node hangs on the running scene, which is what makes its scheduled steps count in due().
    NodePtr onStage() {
        auto n = Node::create();
        scene->addChild(n);
        return n;
    }
    ScenePtr scene;
};

}  // namespace

TEST_F(FramePacing, TheNextStepIsDueWhenItsTimeComes) {
    struct Case {
        float interval, delay;
        int frames;
        double due;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 0, 1.0},    // the screen's tick: first after a second
        {1.0f, 1.0f, 30, 0.5},
        {1.0f, 1.0f, 90, 0.5},   // ran at 60, next at 120
        {0.5f, 0.f, 15, 0.25},
        {0.f, 2.5f, 60, 1.5},    // once, later
    };
    for (const auto& c : cases) {
        auto node = onStage();
        node->schedule([](float) {}, "step", c.interval, kRepeatForever, c.delay);
        frames(c.frames);
        // The tolerance takes up the rounding of many added sixtieths. In the last row 60 frames
        // use up 1 s of the 2.5 s delay, which leaves 1.5.
        EXPECT_NEAR(due(), c.due, 1e-3) << "interval " << c.interval << " delay " << c.delay << " frames " << c.frames;
        // A step left on stage would spoil the next case, since due() tells of the nearest one: an
        // old tick could come before the 2.5 s delay ends.
        node->removeFromParent();
        frames(1);
    }
    EXPECT_GT(due(), 60) << "nothing scheduled";
}

TEST_F(FramePacing, AStepOfEveryFrameIsDueUnlessIdleAndStepsOffStageDoNotCount) {
    bool idle = false;
    auto node = onStage();
    node->schedule([](float) {}, "frames", 0.f);
    EXPECT_EQ(due(), 0);
    node->setScheduleIdleTest("frames", [&] { return idle; });
    // No frame runs between the flips of idle, so due() has to ask the idle test anew at each
    // call.
    idle = true;
    EXPECT_GT(due(), 60);
    idle = false;
    EXPECT_EQ(due(), 0);
    auto away = Node::create();  // never on the running scene
    away->schedule([](float) {}, "frames", 0.f);
    // Now no step is left on the running scene, and the one that away holds must not keep the
    // window awake.
    node->removeFromParent();
    frames(1);
    EXPECT_GT(due(), 60);
}

TEST_F(FramePacing, MovementAQueuedPostOrASceneToComeIsDueAtOnce) {
    auto node = onStage();
    // This tick gives a wait above zero to start from, so a 0 further down can only come from the
    // action, the post or the new scene.
    node->schedule([](float) {}, "tick", 1.0f, kRepeatForever, 1.0f);
    ASSERT_NEAR(due(), 1.0, 1e-6);
    node->runAction(moveBy(0.5f, {10, 0}));
    EXPECT_EQ(due(), 0);
    // 40 frames are about 0.67 s: past the action's 0.5 s, but short of the tick at 1 s.
    frames(40);
    EXPECT_GT(due(), 0) << "the action has ended";
    Director::get().mainQueue().post([] {});
    EXPECT_EQ(due(), 0);
    // One step runs the queued post; after it the wait is for the tick again.
    frames(1);
    EXPECT_GT(due(), 0);
    Director::get().replaceScene(Scene::create(), Transition::fade(0.5f));
    EXPECT_EQ(due(), 0);
    // 15 frames are 0.25 s, half way through the fade.
    frames(15);
    EXPECT_EQ(due(), 0) << "the transition runs";
}

TEST_F(FramePacing, AFrameIsDrawnAgainOnlyWhenItLooksDifferent) {
    auto box = LayerColor::create({255, 0, 0, 255}, {100, 100});
    scene->addChild(box);
    Director& d = Director::get();
    EXPECT_TRUE(d.renderIfChanged(false)) << "the first frame";
    EXPECT_FALSE(d.renderIfChanged(false));
    EXPECT_TRUE(d.renderIfChanged(true)) << "the window lost its picture";
    // The changes build on one another, so their order counts: setVisible(true) alters the picture
    // only because the entry before it hid the box.
    const std::function<void()> changes[] = {
        [&] { box->setPositionX(box->getPositionX() + 1); },
        [&] { box->setOpacity(128); },
        [&] { box->setColor({0, 255, 0}); },
        [&] { box->setScale(2); },
        [&] { box->setVisible(false); },
        [&] { box->setVisible(true); },
        [&] { scene->addChild(LayerColor::create({0, 0, 255, 255}, {10, 10})); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        EXPECT_TRUE(d.renderIfChanged(false)) << "change " << i;
        EXPECT_FALSE(d.renderIfChanged(false)) << "change " << i << ", nothing more";
    }
    // Nothing is drawn between the two moves, so the answer must come from comparing with the last
    // picture drawn; a mere note that a setter was called would say true here.
    box->setPositionX(box->getPositionX() + 1);
    box->setPositionX(box->getPositionX() - 1);
    EXPECT_FALSE(d.renderIfChanged(false)) << "back where it was";
}
