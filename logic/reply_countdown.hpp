// The answer countdown's hand-off: each second a short-lived worker counts one second off the
// waits of the followers who wait and hands each result back to the main thread, where it is
// stored or, once the wait has run out, handed on for delivery. The worker gets only the values
// read on the main thread; it touches neither the store, nor the GameManager, nor any node. One
// worker serves all the waits of a tick: starting a thread costs more than the rest of the tick
// together. The browser runs the game on one thread: there the count runs within the tick.
#pragma once
#include <functional>
#include <vector>

#include "engine/scheduler.hpp"
#include "engine/store.hpp"

namespace logic {

class ReplyCountdown {
public:
    struct Wait {
        int follower;
        int seconds;  // the stored wait, before this tick
    };
    // The waits the tick counts: every waiting follower's stored wait, in follower order.
    static std::vector<Wait> waitsOf(const eng::Store& store);

    // What the main thread does with a wait as the tick read it and what is left of it.
    using Step = std::function<void(const Wait& counted, int left)>;
    // Starts the worker for the tick's waits and returns once it has queued their steps, in the
    // order given, so that at shutdown no worker is still holding on to the queue.
    static void start(eng::MainQueue& queue, std::vector<Wait> waits, Step step);

    enum class Outcome {
        Stored,   // a wait left (above 0): stored and flushed
        Due,      // run out: the answer is to be delivered; the stored wait stays as it was
        Changed,  // the stored wait is no longer the one the tick read: left as it is
    };
    // The store's part of a step, on the main thread.
    static Outcome countDown(eng::Store& store, const Wait& counted, int left);
};

}  // namespace logic
