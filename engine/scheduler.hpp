// Scheduled steps and the run-on-main-thread queue.
// A step whose interval is shorter than a frame runs as many times as the interval fits into the
// frame's time; a step owned by a node runs only while that node is on the running scene.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

class Node;

class Scheduler {
public:
    using Step = std::function<void(float)>;

    // owner may be null for steps that belong to no node (they always run).
    void schedule(Node* owner, std::weak_ptr<Node> ownerRef, Step step, const std::string& key,
                  float interval, unsigned repeat, float delay);
    void unschedule(const Node* owner, const std::string& key);
    void unscheduleAll(const Node* owner);
    bool isScheduled(const Node* owner, const std::string& key) const;
    // A step that runs every frame may say when it has nothing to do (an animation at its end):
    // while idle() holds, the window need not run frames for it.
    void setIdleTest(const Node* owner, const std::string& key, std::function<bool()> idle);

    void update(float dt);
    // Game seconds until the next step is due (0: one is due every frame); a large number when
    // none is scheduled. Steps of nodes off the running scene are not counted.
    double secondsToNextStep() const;

private:
    struct Timer {
        Node* owner = nullptr;
        std::weak_ptr<Node> ownerRef;
        std::string key;
        Step step;
        std::function<bool()> idle;
        float interval = 0, delay = 0;
        double elapsed = 0;  // double, so sixty frames of 1/60 s make a whole second
        unsigned repeat = 0, runs = 0;
        bool delayDone = false;
        bool cancelled = false;
    };
    bool advance(Timer& t, float dt);  // false when the timer is finished
    bool runnable(const Timer& t) const;
    double dueIn(const Timer& t) const;

    std::vector<std::shared_ptr<Timer>> mTimers;
};

// Worker threads post closures here; the director runs them on the main thread at the start
// of the next frame, before the scheduled steps.
class MainQueue {
public:
    void post(std::function<void()> fn);
    void drain();
    size_t pending() const;
    // Called (on the posting thread) after each post, so that a window waiting for events wakes.
    void setWakeUp(std::function<void()> wake);

private:
    mutable std::mutex mMutex;
    std::vector<std::function<void()>> mItems;
    std::function<void()> mWake;
};

}  // namespace eng
