/*
 * Changes node properties over time and runs many such changes side by side. The value-changing
 * actions read their start value in start() and set the value for t in update(), while the shared
 * step() turns elapsed time into t. Sequence and Spawn replace step() to drive their children and
 * pass on unused time. ActionManager starts an action on its node's first running frame and steps
 * it on later ones; removal only marks an entry, and update() sweeps the marked ones at its end.
 */
#include "engine/action.hpp"

#include <algorithm>
#include <cmath>

#include "engine/node.hpp"

namespace eng {

void Action::start(Node* target) {
    mTarget = target;
    mElapsed = 0;
    mDone = false;
}

// With a duration of 0.5, 0.4 elapsed and dt 0.2, t is capped at 1 and 0.1 is returned as left
// over. The cap makes the last update land exactly on the end value.
float Action::step(float dt) {
    if (mDone) return dt;
    mElapsed += dt;
    // An instant action uses no time, so the whole dt goes back to the caller; this branch also
    // keeps a zero duration out of the division below.
    if (mDuration <= 0) {
        update(1);
        mDone = true;
        return dt;
    }
    float t = std::min(1.f, mElapsed / mDuration);
    update(t);
    if (mElapsed >= mDuration) {
        mDone = true;
        return mElapsed - mDuration;
    }
    return 0;
}

namespace {

class Delay : public Action {
public:
    using Action::Action;
    void update(float) override {}
};

class Call : public Action {
public:
    // Duration 0 makes step() call update once and finish, so the function fires once per start.
    explicit Call(std::function<void()> fn) : Action(0), mFn(std::move(fn)) {}
    void update(float) override {
        if (mFn) mFn();
    }

private:
    std::function<void()> mFn;
};

class FadeTo : public Action {
public:
    FadeTo(float d, uint8_t to) : Action(d), mTo(to) {}
    void start(Node* t) override {
        Action::start(t);
        mFrom = t->getOpacity();
    }
    void update(float t) override {
        // The ints let the difference go negative when fading out: from 255 to 0 at t 0.5 gives
        // 127.5, rounded to 128.
        mTarget->setOpacity(uint8_t(std::lround(mFrom + (mTo - mFrom) * t)));
    }

private:
    int mFrom = 255, mTo;
};

class ScaleTo : public Action {
public:
    ScaleTo(float d, float sx, float sy) : Action(d), mToX(sx), mToY(sy) {}
    void start(Node* t) override {
        Action::start(t);
        mFromX = t->getScaleX();
        mFromY = t->getScaleY();
    }
    void update(float t) override {
        mTarget->setScale(mFromX + (mToX - mFromX) * t, mFromY + (mToY - mFromY) * t);
    }

private:
    float mFromX = 1, mFromY = 1, mToX, mToY;
};

class MoveTo : public Action {
public:
    MoveTo(float d, Vec2 to, bool relative) : Action(d), mTo(to), mRelative(relative) {}
    void start(Node* t) override {
        Action::start(t);
        mFrom = t->getPosition();
        // The end is fixed at start, not at creation, so a relative move after another one in a
        // sequence begins where that one stopped.
        mEnd = mRelative ? mFrom + mTo : mTo;
    }
    void update(float t) override { mTarget->setPosition(mFrom + (mEnd - mFrom) * t); }

private:
    Vec2 mFrom, mTo, mEnd;
    bool mRelative;
};

class TintTo : public Action {
public:
    TintTo(float d, Color3B to) : Action(d), mTo(to) {}
    void start(Node* t) override {
        Action::start(t);
        mFrom = t->getColor();
    }
    void update(float t) override {
        auto mix = [t](uint8_t a, uint8_t b) { return uint8_t(std::lround(a + (b - a) * t)); };
        mTarget->setColor({mix(mFrom.r, mTo.r), mix(mFrom.g, mTo.g), mix(mFrom.b, mTo.b)});
    }

private:
    Color3B mFrom, mTo;
};

// Delays of 1 and 2 seconds give 3 with sum, for a sequence, and 2 without, for a spawn.
float totalDuration(const std::vector<ActionPtr>& list, bool sum) {
    float d = 0;
    for (auto& a : list) d = sum ? d + a->getDuration() : std::max(d, a->getDuration());
    return d;
}

// Runs its actions one after the other; time left over by one goes to the next, so a
// sequence of a delay and a call fires the call in the frame the delay ends.
class Sequence : public Action {
public:
    // The base is initialised before mList, so the durations are read before the list is moved
    // away.
    explicit Sequence(std::vector<ActionPtr> list) : Action(totalDuration(list, true)), mList(std::move(list)) {}
    void start(Node* t) override {
        Action::start(t);
        mIndex = 0;
        if (!mList.empty()) mList[0]->start(t);
    }
    float step(float dt) override {
        while (mIndex < mList.size()) {
            // With 0.02 left of a delay and dt 0.05, the delay returns 0.03 and the next action is
            // stepped by that in the same call.
            dt = mList[mIndex]->step(dt);
            if (!mList[mIndex]->isDone()) return 0;
            // A child starts only when its turn comes, so it reads the values its predecessors
            // left on the node.
            if (++mIndex < mList.size()) mList[mIndex]->start(mTarget);
        }
        mDone = true;
        return dt;
    }
    void update(float) override {}

private:
    std::vector<ActionPtr> mList;
    size_t mIndex = 0;
};

// Runs its actions at the same time and is done once all of them are; an empty list is done at the
// first step.
class Spawn : public Action {
public:
    explicit Spawn(std::vector<ActionPtr> list) : Action(totalDuration(list, false)), mList(std::move(list)) {}
    void start(Node* t) override {
        Action::start(t);
        for (auto& a : mList) a->start(t);
    }
    float step(float dt) override {
        float left = dt;
        bool all = true;
        for (auto& a : mList) {
            if (a->isDone()) continue;
            // The smallest remainder belongs to the child that finished last: with dt 0.1 and
            // children needing 0.02 and 0.07 more, they return 0.08 and 0.03, and 0.03 is passed
            // on.
            left = std::min(left, a->step(dt));
            all = all && a->isDone();
        }
        mDone = all;
        return all ? left : 0;
    }
    void update(float) override {}

private:
    std::vector<ActionPtr> mList;
};

}  // namespace

ActionPtr delayTime(float s) { return std::make_shared<Delay>(s); }
ActionPtr callFunc(std::function<void()> fn) { return std::make_shared<Call>(std::move(fn)); }
ActionPtr fadeIn(float s) { return std::make_shared<FadeTo>(s, 255); }
ActionPtr fadeOut(float s) { return std::make_shared<FadeTo>(s, 0); }
ActionPtr fadeTo(float s, uint8_t o) { return std::make_shared<FadeTo>(s, o); }
ActionPtr scaleTo(float s, float k) { return std::make_shared<ScaleTo>(s, k, k); }
ActionPtr scaleTo(float s, float sx, float sy) { return std::make_shared<ScaleTo>(s, sx, sy); }
ActionPtr moveTo(float s, Vec2 p) { return std::make_shared<MoveTo>(s, p, false); }
ActionPtr moveBy(float s, Vec2 d) { return std::make_shared<MoveTo>(s, d, true); }
ActionPtr tintTo(float s, Color3B c) { return std::make_shared<TintTo>(s, c); }
ActionPtr sequence(std::vector<ActionPtr> list) { return std::make_shared<Sequence>(std::move(list)); }
ActionPtr spawn(std::vector<ActionPtr> list) { return std::make_shared<Spawn>(std::move(list)); }

void ActionManager::add(ActionPtr action, Node* target, std::weak_ptr<Node> ref) {
    auto e = std::make_shared<Entry>();
    e->action = std::move(action);
    e->target = target;
    e->ref = std::move(ref);
    mEntries.push_back(std::move(e));
}

void ActionManager::removeAll(const Node* target) {
    for (auto& e : mEntries)
        if (e->target == target) e->removed = true;
}

// Matches only the action that was added itself; one nested in a sequence or spawn is not found.
void ActionManager::remove(const Action* action) {
    for (auto& e : mEntries)
        if (e->action.get() == action) e->removed = true;
}

void ActionManager::removeByTag(const Node* target, int tag) {
    for (auto& e : mEntries)
        if (e->target == target && e->action->getTag() == tag) e->removed = true;
}

size_t ActionManager::count(const Node* target) const {
    return size_t(std::count_if(mEntries.begin(), mEntries.end(),
                                [&](const auto& e) { return !e->removed && e->target == target; }));
}

bool ActionManager::anyRunning() const {
    return std::any_of(mEntries.begin(), mEntries.end(), [](const auto& e) {
        if (e->removed) return false;
        auto node = e->ref.lock();
        return node && node->isRunning();
    });
}

void ActionManager::update(float dt) {
    // The copy keeps the loop valid when a callback adds actions; those wait for the next update.
    // Entries are shared, so a removal made during the loop is still seen here.
    auto current = mEntries;
    for (auto& e : current) {
        if (e->removed) continue;
        // The lock keeps the node alive through the step, even if a callback drops the last other
        // reference; only then is the raw target used.
        auto node = e->ref.lock();
        if (!node) { e->removed = true; continue; }
        // The action of a node that is not running keeps its entry and its progress but gets no
        // time.
        if (!node->isRunning()) continue;
        if (!e->started) {
            // The first frame only sets the start values, as a finger would see it.
            e->started = true;
            e->action->start(e->target);
            // A step of 0 still completes instant actions, so a lone call fires in its first
            // frame.
            e->action->step(0);
        } else {
            e->action->step(dt);
        }
        if (e->action->isDone()) e->removed = true;
    }
    mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(), [](const auto& e) { return e->removed; }),
                   mEntries.end());
}

}  // namespace eng
