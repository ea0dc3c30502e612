// The answer countdown's hand-off: each second a short-lived worker counts one second off the
// waits of the followers who wait and hands each result back to the main thread, where it is
// stored or, once the wait has run out, delivered by the screen that asked. The worker gets only
// the values read on the main thread; it touches neither the store, nor the GameManager, nor any
// node. One worker serves all the waits of a tick: starting a thread costs more than the rest of
// the tick together.
#pragma once
#include <memory>
#include <vector>

class Common;

class ReplyCountdown {
public:
    struct Wait {
        int follower;
        int seconds;  // the stored wait, before this tick
    };
    // Starts the worker for the tick's waits and returns once it has queued their steps, in the
    // order given, so that at shutdown no worker is still holding on to the queue.
    static void start(std::weak_ptr<Common> screen, std::vector<Wait> waits);

    // The step, on the main thread, for a wait as the tick read it and what is left of it: a wait
    // left (above 0) is stored and flushed, whatever screen shows; a wait run out is delivered by
    // the screen, unless that screen has been replaced in the meantime: then it is left alone, and
    // the next screen's tick delivers instead. A stored wait that is no longer the one the tick
    // read is left as it is.
    static void step(const std::weak_ptr<Common>& screen, const Wait& counted, int left);

    static bool isShowing(const Common& screen);  // on the running scene, not on its way out
};
