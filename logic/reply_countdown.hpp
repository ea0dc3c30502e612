// The answer countdown's hand-off: each second a short-lived worker counts one second off a
// follower's wait and hands the result back to the main thread, where it is stored or, once the
// wait has run out, delivered by the screen that asked. The worker gets only the value read on
// the main thread; it touches neither the store, nor the GameManager, nor any node.
#pragma once
#include <memory>

class Common;

class ReplyCountdown {
public:
    // Starts the worker for (screen, follower, wait) and returns once it has queued its step, so
    // the steps of one tick reach the queue in follower order, and at shutdown no worker is still
    // holding on to the queue.
    static void start(std::weak_ptr<Common> screen, int follower, int wait);

    // The step, on the main thread: a wait left (above 0) is stored and flushed, whatever screen
    // shows; a wait run out is delivered by the screen, unless that screen has been replaced in
    // the meantime: then it is left alone, and the next screen's tick delivers instead.
    static void step(const std::weak_ptr<Common>& screen, int follower, int wait);

    static bool isShowing(const Common& screen);  // on the running scene, not on its way out
};
