// The director runs one scene at a time, replaces it through a transition, and advances every
// frame: the main-thread queue, the scheduled steps, the actions, then the drawing.
#pragma once
#include <functional>
#include <memory>

#include "engine/action.hpp"
#include "engine/geometry.hpp"
#include "engine/node.hpp"
#include "engine/scheduler.hpp"
#include "engine/touch.hpp"

namespace eng {

class Renderer;

// The root of a screen: a node the size of the design area.
class Scene : public Node {
public:
    Scene();
    static std::shared_ptr<Scene> create() { return std::make_shared<Scene>(); }
};
using ScenePtr = std::shared_ptr<Scene>;

struct Transition {
    enum class Kind { None, Fade, SlideInL, SlideInR, MoveInR };
    Kind kind = Kind::None;
    float duration = 0;
    Color3B color = Color3B::black();  // for Fade

    static Transition none() { return {}; }
    static Transition fade(float d, Color3B c = Color3B::black()) { return {Kind::Fade, d, c}; }
    static Transition slideInL(float d) { return {Kind::SlideInL, d, {}}; }
    static Transition slideInR(float d) { return {Kind::SlideInR, d, {}}; }
    static Transition moveInR(float d) { return {Kind::MoveInR, d, {}}; }
};

class Director {
public:
    static constexpr Size kDesignSize{640, 1136};

    static Director& get();
    static bool exists();
    static void destroy();  // ends the running scene (tests and the end of the process)

    void setRenderer(Renderer* r) { mRenderer = r; }
    Renderer* renderer() const { return mRenderer; }

    Size getVisibleSize() const { return kDesignSize; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }

    void runWithScene(ScenePtr s);
    void replaceScene(ScenePtr s, Transition t = {});
    ScenePtr getRunningScene() const { return mRunning; }
    bool inTransition() const { return bool(mOutgoing) || mPending != nullptr; }

    // One frame of game time: clock, queue, steps, actions, transition. No drawing.
    // While the frame loop is stopped (the app in the background) a step only runs the queue.
    void step(float dt);
    void stopAnimation() { mStopped = true; }
    void startAnimation() { mStopped = false; }
    bool isAnimationStopped() const { return mStopped; }
    // Draws the current frame into the renderer (not presented).
    void render();
    // Draws it only when it would look different from the frame drawn last (or when `force`,
    // after the window lost its picture); true when it was drawn and wants presenting.
    bool renderIfChanged(bool force);
    // Game seconds until a step is due: 0 while anything moves (an action, a transition, a scene
    // waiting to come in, work handed over by another thread), else until the next scheduled
    // step. The window sleeps that long unless an event comes first.
    double secondsToNextStep() const;
    uint64_t frames() const { return mFrames; }

    Scheduler& scheduler() { return mScheduler; }
    ActionManager& actions() { return mActions; }
    TouchDispatcher& touches() { return mTouches; }
    MainQueue& mainQueue() { return mQueue; }

private:
    Director() = default;
    void startTransition();
    void finishTransition();
    void drawTransition(Renderer& r);
    void recordFrame(Renderer& r);

    Renderer* mRenderer = nullptr;
    Scheduler mScheduler;
    ActionManager mActions;
    TouchDispatcher mTouches;
    MainQueue mQueue;
    ScenePtr mRunning;
    ScenePtr mOutgoing;  // the scene being replaced, while a transition runs
    ScenePtr mPending;   // replaceScene called: swapped in at the start of the next frame
    Transition mPendingTransition;
    Transition mTransition;
    float mTransitionTime = 0;
    uint64_t mFrames = 0;
    bool mStopped = false;
    uint64_t mDrawnSignature = 0;
    bool mDrawn = false;  // mDrawnSignature is the frame on screen
};

}  // namespace eng
