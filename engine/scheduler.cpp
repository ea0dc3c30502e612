/*
 * Keeps a list of timers and runs those that are due on each update; a separate locked queue
 * carries closures from other threads to whoever drains it. Cancelling a timer only sets its flag,
 * and update drops flagged timers once its loop is over. The timer list has no lock, so it belongs
 * to one thread.
 */
#include "engine/scheduler.hpp"

#include <algorithm>

#include "engine/node.hpp"

namespace eng {

namespace {
constexpr double kNever = 1e9;
}

void Scheduler::schedule(Node* owner, std::weak_ptr<Node> ownerRef, Step step, const std::string& key,
                         float interval, unsigned repeat, float delay) {
    // Scheduling a key again only restarts its timing.
    unschedule(owner, key);
    auto t = std::make_shared<Timer>();
    t->owner = owner;
    t->ownerRef = std::move(ownerRef);
    t->key = key;
    t->step = std::move(step);
    t->interval = std::max(0.f, interval);
    t->repeat = repeat;
    t->delay = std::max(0.f, delay);
    // Without a delay the first step waits one interval; with one it fires as the delay ends.
    t->delayDone = delay <= 0;
    mTimers.push_back(std::move(t));
}

void Scheduler::unschedule(const Node* owner, const std::string& key) {
    // The flag also stops a timer that update still holds in its copy of the list.
    for (auto& t : mTimers)
        if (t->owner == owner && t->key == key) t->cancelled = true;
}

void Scheduler::unscheduleAll(const Node* owner) {
    for (auto& t : mTimers)
        if (t->owner == owner) t->cancelled = true;
}

bool Scheduler::isScheduled(const Node* owner, const std::string& key) const {
    return std::any_of(mTimers.begin(), mTimers.end(), [&](const auto& t) {
        return !t->cancelled && t->owner == owner && t->key == key;
    });
}

// Call after schedule: scheduling the key again makes a new timer without the test.
void Scheduler::setIdleTest(const Node* owner, const std::string& key, std::function<bool()> idle) {
    for (auto& t : mTimers)
        if (!t->cancelled && t->owner == owner && t->key == key) t->idle = idle;
}

bool Scheduler::runnable(const Timer& t) const {
    if (!t.owner) return true;
    auto n = t.ownerRef.lock();
    return n && n->isRunning();
}

// Runs the timer's step as often as its interval fits into the time it has been given.
bool Scheduler::advance(Timer& t, float dt) {
    // Frame times are rounded; a step due within a microsecond of now is due now.
    constexpr double kSlack = 1e-6;
    t.elapsed += dt;
    // Returns true when the timer is finished. The first run is not a repeat: repeat 2 gives three
    // runs.
    auto fire = [&](float stepDt) {
        t.step(stepDt);
        ++t.runs;
        return t.cancelled || (t.repeat != kRepeatForever && t.runs > t.repeat);
    };
    if (!t.delayDone) {
        if (t.elapsed + kSlack < t.delay) return true;
        // Time past the delay is kept: 0.6 s against a delay of 0.5 leaves about 0.1 for the code
        // below.
        t.elapsed -= t.delay;
        t.delayDone = true;
        if (fire(t.delay)) return false;
    }
    if (t.interval <= 0) {
        // Every frame: once per update with the frame's time.
        if (t.elapsed <= 0) return true;
        float e = float(t.elapsed);
        t.elapsed = 0;
        return !fire(e);
    }
    // An interval of 0.25 given 0.6 s fires twice and keeps about 0.1 for the next update.
    while (t.elapsed + kSlack >= t.interval) {
        t.elapsed -= t.interval;
        if (fire(t.interval)) return false;
    }
    return true;
}

void Scheduler::update(float dt) {
    // Timers added during this update start with the next one.
    auto current = mTimers;
    for (auto& t : current) {
        if (t->cancelled) continue;
        if (t->owner && t->ownerRef.expired()) { t->cancelled = true; continue; }
        // A skipped timer gains no time, so it resumes where it stopped.
        if (!runnable(*t)) continue;
        // A step may unschedule and re-schedule itself; keep the timer alive while it runs.
        if (!advance(*t, dt)) t->cancelled = true;
    }
    mTimers.erase(std::remove_if(mTimers.begin(), mTimers.end(), [](const auto& t) { return t->cancelled; }),
                  mTimers.end());
}

double Scheduler::dueIn(const Timer& t) const {
    if (!t.delayDone) return std::max(0.0, double(t.delay) - t.elapsed);
    if (t.interval > 0) return std::max(0.0, double(t.interval) - t.elapsed);
    // An idle timer does not ask for a frame, yet update still steps it when one comes.
    return t.idle && t.idle() ? kNever : 0;
}

double Scheduler::secondsToNextStep() const {
    double next = kNever;
    for (const auto& t : mTimers)
        if (!t->cancelled && runnable(*t)) next = std::min(next, dueIn(*t));
    return next;
}

void MainQueue::post(std::function<void()> fn) {
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mItems.push_back(std::move(fn));
        wake = mWake;
    }
    // Called after the lock is released, so the callback may itself use the queue.
    if (wake) wake();
}

void MainQueue::setWakeUp(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(mMutex);
    mWake = std::move(wake);
}

void MainQueue::drain() {
    std::vector<std::function<void()>> items;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        items.swap(mItems);
    }
    // Run unlocked, in posting order; a closure posted from here waits for the next drain.
    for (auto& fn : items) fn();
}

size_t MainQueue::pending() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mItems.size();
}

}  // namespace eng
