// Actions: changes of a node over time (delay, call, fade, scale, move, tint) and their
// combinations (sequence, spawn). An action runs while its node is on the running scene.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/geometry.hpp"

namespace eng {

class Node;
class Action;
using ActionPtr = std::shared_ptr<Action>;

class Action {
public:
    explicit Action(float duration) : mDuration(duration) {}
    virtual ~Action() = default;

    float getDuration() const { return mDuration; }
    int getTag() const { return mTag; }
    void setTag(int t) { mTag = t; }
    Node* getTarget() const { return mTarget; }

    virtual void start(Node* target);
    // Advances by dt; returns the time left over once the action is done (0 while running).
    virtual float step(float dt);
    bool isDone() const { return mDone; }
    void stop() { mDone = true; }

protected:
    // t runs from 0 to 1 over the duration; instant actions get update(1) once.
    virtual void update(float t) = 0;
    Node* mTarget = nullptr;

private:
    float mDuration;
    float mElapsed = 0;
    int mTag = -1;

protected:
    bool mDone = false;
};

ActionPtr delayTime(float seconds);
ActionPtr callFunc(std::function<void()> fn);
ActionPtr fadeIn(float seconds);
ActionPtr fadeOut(float seconds);
ActionPtr fadeTo(float seconds, uint8_t opacity);
ActionPtr scaleTo(float seconds, float scale);
ActionPtr scaleTo(float seconds, float sx, float sy);
ActionPtr moveTo(float seconds, Vec2 position);
ActionPtr moveBy(float seconds, Vec2 delta);
ActionPtr tintTo(float seconds, Color3B color);
ActionPtr sequence(std::vector<ActionPtr> actions);
ActionPtr spawn(std::vector<ActionPtr> actions);

// Runs every action of every running node; kept by the director.
class ActionManager {
public:
    void add(ActionPtr action, Node* target, std::weak_ptr<Node> ref);
    void removeAll(const Node* target);
    void remove(const Action* action);
    void removeByTag(const Node* target, int tag);
    size_t count(const Node* target) const;
    void update(float dt);
    bool anyRunning() const;  // an action of a node on the running scene is under way

private:
    struct Entry {
        ActionPtr action;
        Node* target;
        std::weak_ptr<Node> ref;
        bool started = false;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> mEntries;
};

}  // namespace eng
