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

    void update(float dt);

private:
    struct Timer {
        Node* owner = nullptr;
        std::weak_ptr<Node> ownerRef;
        std::string key;
        Step step;
        float interval = 0, delay = 0;
        double elapsed = 0;  // double, so sixty frames of 1/60 s make a whole second
        unsigned repeat = 0, runs = 0;
        bool delayDone = false;
        bool cancelled = false;
    };
    bool advance(Timer& t, float dt);  // false when the timer is finished
    bool runnable(const Timer& t) const;

    std::vector<std::shared_ptr<Timer>> mTimers;
};

// Worker threads post closures here; the director runs them on the main thread at the start
// of the next frame, before the scheduled steps.
class MainQueue {
public:
    void post(std::function<void()> fn);
    void drain();
    size_t pending() const;

private:
    mutable std::mutex mMutex;
    std::vector<std::function<void()>> mItems;
};

}  // namespace eng
