// The engine's clockwork: scheduled steps, actions, screen replacement, the main-thread queue
// and touch dispatch, all driven frame by frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include "engine/action.hpp"
#include "engine/clock.hpp"
#include "engine/director.hpp"

using namespace eng;

namespace {

// One step advances the clock by a sixtieth of a second, so frame counts read as time: 60 frames
// are a second, 15 a quarter.
constexpr float kFrame = 1.f / 60.f;

// Each test gets a running scene of its own. The director is reached through a global accessor, so
// TearDown destroys it to keep one test's state out of the next.
class EngineCore : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        Director::get().runWithScene(scene);
    }
    void TearDown() override { Director::destroy(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::get().step(kFrame);
    }
    // This reference keeps the first scene alive after a replacement, so a test can still read
    // where a transition put it.
    ScenePtr scene;
};

// The counters are static because they are read after the scene itself is gone; a test must zero
// them first.
struct Counted : Scene {
    static inline int destroyed = 0;
    static inline int exits = 0;
    ~Counted() override { ++destroyed; }
    void onExit() override {
        ++exits;
        Scene::onExit();
    }
};

}  // namespace

TEST_F(EngineCore, StepsKeepTheirTimingAndRunSeveralTimesInOneFrame) {
    struct Case {
        float interval, delay;
        unsigned repeat;
        int frames, expected;
    };
    // Worked through for the fourth row: 66 frames are 1.1 s, the delay takes 0.1 s, and the
    // second left holds 100 intervals of 0.01 s on top of the first run.
    const Case cases[] = {
        {1.0f, 1.0f, kRepeatForever, 60, 1},     // first run after 1 s
        {1.0f, 1.0f, kRepeatForever, 59, 0},
        {1.0f, 1.0f, kRepeatForever, 181, 3},
        {0.01f, 0.1f, kRepeatForever, 66, 1 + 100},  // 0.1 s delay, then 100 runs a second
        {0.05f, 0.1f, 3, 600, 4},                 // repeat counts the runs after the first
        {0.f, 2.5f, 0, 600, 1},                   // once, 2.5 s later
    };
    for (const auto& c : cases) {
        auto node = Node::create();
        scene->addChild(node);
        int runs = 0;
        node->schedule([&](float) { ++runs; }, "step", c.interval, c.repeat, c.delay);
        frames(c.frames);
        // An interval shorter than a frame runs several times per step, where rounding may move
        // one run across the last frame; longer intervals must match exactly.
        EXPECT_NEAR(runs, c.expected, c.interval < kFrame ? 1 : 0)
            << "interval " << c.interval << " delay " << c.delay << " frames " << c.frames;
        // The step holds a reference to this round's counter, so it has to end before the next
        // round begins.
        node->removeFromParent();
    }
}

TEST_F(EngineCore, StepsPauseOffStageAndEndWithTheirNode) {
    int runs = 0;
    auto node = Node::create();
    node->schedule([&](float) { ++runs; }, "tick", 0.5f);
    frames(60);
    EXPECT_EQ(runs, 0) << "not on the running scene yet";
    scene->addChild(node);
    frames(60);
    // Two runs, at 0.5 s and 1 s: the second spent off the scene was not saved up and caught up
    // on.
    EXPECT_EQ(runs, 2);
    node->removeFromParent();  // cleanup stops the steps
    // Adding the node again does not bring its steps back; they would have to be scheduled anew.
    scene->addChild(node);
    frames(60);
    EXPECT_EQ(runs, 2);
}

TEST_F(EngineCore, RescheduleFromInsideAStepRestartsItsTiming) {
    auto node = Node::create();
    scene->addChild(node);
    std::vector<int> at;
    int frame = 0;
    std::function<void(float)> step = [&](float) {
        at.push_back(frame);
        // Scheduling under the same name replaces the running entry, and only the first run does
        // it, or every run would restart the delay.
        if (at.size() == 1) node->schedule(step, "s", 1.0f, kRepeatForever, 0.5f);
    };
    node->schedule(step, "s", 1.0f, kRepeatForever, 1.0f);
    // The loop counts in the variable the step captured, so each entry is the number of the frame
    // it ran in, from 1.
    for (frame = 1; frame <= 150; ++frame) Director::get().step(kFrame);
    ASSERT_GE(at.size(), 2u);
    EXPECT_EQ(at[0], 60);
    // The new 0.5 s delay is 30 frames, so 60 + 30 = 90; the old one-second interval would have
    // given 120.
    EXPECT_EQ(at[1], 90);
}

TEST_F(EngineCore, SequencesRunInOrderAndCarryLeftoverTime) {
    auto node = Node::create();
    scene->addChild(node);
    std::vector<std::string> log;
    // The spawned pair lasts as long as its longer half, so "c" waits for the move and not for the
    // shorter fade.
    node->runAction(sequence({callFunc([&] { log.push_back("a"); }), delayTime(0.5f),
                              callFunc([&] { log.push_back("b"); }),
                              spawn({moveTo(0.5f, {100, 0}), fadeOut(0.25f)}),
                              callFunc([&] { log.push_back("c"); })}));
    frames(1);
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    frames(30);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    frames(15);
    // Halfway through the move; one frame covers 100 / 30, about 3.3, so the tolerance allows for
    // a frame either way.
    EXPECT_NEAR(node->getPositionX(), 50, 4);
    EXPECT_EQ(node->getOpacity(), 0);
    // That makes 62 frames in all, just past the full second the sequence takes.
    frames(16);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(EngineCore, ActionsEndWithScaleAndTintExactly) {
    auto node = Node::create();
    scene->addChild(node);
    node->runAction(spawn({scaleTo(0.3f, 0.5f), tintTo(0.3f, {0, 100, 200}), moveBy(0.3f, {10, -10})}));
    // The actions need 18 frames; running well past that checks that they land on their targets
    // and stay there.
    frames(40);
    EXPECT_FLOAT_EQ(node->getScale(), 0.5f);
    EXPECT_EQ(node->getColor(), (Color3B{0, 100, 200}));
    EXPECT_EQ(node->getPosition(), (Vec2{10, -10}));
}

TEST_F(EngineCore, ReplacedSceneIsDestroyedExactlyOnceAfterTheTransition) {
    Counted::destroyed = Counted::exits = 0;
    {
        // The block drops the test's own reference at its end, so the destruction counted below
        // depends on the engine letting go.
        auto first = std::make_shared<Counted>();
        Director::get().replaceScene(first, Transition::fade(0.5f));
        // Forty frames outlast the half-second fade, so the first replacement is over before the
        // second begins.
        frames(40);
        Director::get().replaceScene(Scene::create(), Transition::moveInR(0.3f));
    }
    frames(1);
    EXPECT_TRUE(Director::get().inTransition());
    EXPECT_EQ(Counted::destroyed, 0) << "still shown while the new screen moves in";
    frames(20);
    EXPECT_FALSE(Director::get().inTransition());
    EXPECT_EQ(Counted::exits, 1);
    EXPECT_EQ(Counted::destroyed, 1);
}

TEST_F(EngineCore, TransitionPlacesTheIncomingScene) {
    auto next = Scene::create();
    Director::get().replaceScene(next, Transition::slideInL(0.5f));
    frames(16);  // the swap frame, then a quarter second
    // Halfway through, the incoming screen is still left of its place while the outgoing one is
    // being pushed to the right.
    EXPECT_LT(next->getPositionX(), 0);
    EXPECT_GT(scene->getPositionX(), 0);
    frames(30);
    EXPECT_EQ(Director::get().getRunningScene(), next);
    EXPECT_EQ(next->getPosition(), (Vec2{0, 0}));
}

TEST_F(EngineCore, WorkerPostsRunOnTheMainThreadAtTheNextFrame) {
    std::thread::id ran;
    int order = 0, stepAt = 0, postAt = 0;
    auto node = Node::create();
    scene->addChild(node);
    node->schedule([&](float) { stepAt = ++order; }, "step", 0, 0, 0);
    std::thread worker([&] { Director::get().mainQueue().post([&] { ran = std::this_thread::get_id(); postAt = ++order; }); });
    // Joining first makes sure the post is in the queue before the frame runs.
    worker.join();
    EXPECT_EQ(postAt, 0) << "nothing runs on the worker";
    frames(1);
    EXPECT_EQ(ran, std::this_thread::get_id());
    EXPECT_LT(postAt, stepAt) << "the queue runs before the scheduled steps";
}

// In the background the steps stand still, but what another thread handed over still runs, and
// the loop is told not to sleep while it waits.
TEST_F(EngineCore, AStoppedFrameLoopStillRunsTheQueue) {
    int steps = 0, posts = 0;
    auto node = Node::create();
    scene->addChild(node);
    // Due at once, this step would run in the very next frame if the loop were not stopped; it
    // must be held back, not lost, to run after the restart.
    node->schedule([&](float) { ++steps; }, "step", 0, 0, 0);
    Director::get().stopAnimation();
    EXPECT_GT(Director::get().secondsToNextStep(), 1.0) << "nothing due in the background";
    std::thread([&] { Director::get().mainQueue().post([&] { ++posts; }); }).join();
    EXPECT_EQ(Director::get().secondsToNextStep(), 0.0) << "work is waiting";
    frames(3);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(steps, 0);
    Director::get().startAnimation();
    frames(1);
    EXPECT_EQ(steps, 1);
}

// The player's zone is the device's, summer time included; a test may set one of its own.
TEST(Clock, TheZoneIsTheDevicesUnlessOneIsSet) {
    const char* was = std::getenv("TZ");
    // Copied, because the setenv below may invalidate the pointer getenv returned.
    std::optional<std::string> before = was ? std::optional<std::string>(was) : std::nullopt;
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);  // New York's rule, written out: no zone files needed
    // Makes the C library read TZ again after the change.
    tzset();
    Clock clock;
    EXPECT_EQ(clock.zoneOffsetAt(1767225600), -5 * 3600) << "2026-01-01";
    EXPECT_EQ(clock.zoneOffsetAt(1783036800), -4 * 3600) << "2026-07-03, summer time";
    clock.useZone(8 * 3600);
    EXPECT_EQ(clock.zoneOffsetAt(1783036800), 8 * 3600);
    clock.useZone(std::nullopt);
    EXPECT_EQ(clock.zoneOffsetAt(1783036800), -4 * 3600);
    // The environment belongs to the whole process, so later tests need the old value back, or no
    // variable at all if there was none.
    if (before) setenv("TZ", before->c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST_F(EngineCore, TouchesGoToTheTopmostAndStopAtASwallower) {
    auto makeArea = [&](const std::string& name, int z, bool swallow, std::vector<std::string>& log) {
        auto n = Node::create();
        n->setName(name);
        n->setContentSize({100, 100});
        scene->addChild(n, z);
        auto l = std::make_shared<TouchListener>();
        l->swallowTouches = swallow;
        // A raw pointer, so that the listener does not own its node and removing the node can
        // really destroy it; the callbacks must not run after that.
        Node* raw = n.get();
        l->onBegan = [raw, &log](const Touch& t) {
            // Returning false declines the touch, and the listener then hears nothing of its end.
            if (!raw->getWorldBoundingBox().contains(t.location)) return false;
            log.push_back(raw->getName());
            return true;
        };
        l->onEnded = [raw, &log](const Touch&) { log.push_back(raw->getName() + ".end"); };
        Director::get().touches().addWithSceneGraphPriority(l, n);
        return n;
    };
    std::vector<std::string> log;
    auto low = makeArea("low", 1, false, log);
    auto high = makeArea("high", 2, false, log);
    auto& touches = Director::get().touches();
    auto tap = [&] {
        log.clear();
        touches.began({50, 50});
        touches.ended({50, 50});
        return log;
    };
    EXPECT_EQ(tap(), (std::vector<std::string>{"high", "low", "high.end", "low.end"}));

    auto fixedFirst = std::make_shared<TouchListener>();
    // It logs the touch but declines it, so the areas below still get their turn and no
    // "fixed.end" follows.
    fixedFirst->onBegan = [&](const Touch&) { log.push_back("fixed"); return false; };
    touches.addWithFixedPriority(fixedFirst, -1);
    auto lid = makeArea("lid", 3, true, log);
    // The lid claims and swallows the touch, so "high" and "low" see neither its beginning nor its
    // end.
    EXPECT_EQ(tap(), (std::vector<std::string>{"fixed", "lid", "lid.end"}));

    // The lid's own callback tests only its box, so it is the dispatcher that must pass over a
    // hidden node.
    lid->setVisible(false);
    EXPECT_EQ(tap(), (std::vector<std::string>{"fixed", "high", "low", "high.end", "low.end"}));
    high->removeFromParent();
    // Drops the last reference the test holds, so the next tap also shows that the listener went
    // with its node.
    high.reset();
    EXPECT_EQ(tap(), (std::vector<std::string>{"fixed", "low", "low.end"}));
}
