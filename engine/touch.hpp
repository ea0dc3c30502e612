// Single-touch dispatch. Listeners with a negative fixed priority go first (lowest first), then
// those attached to nodes, topmost drawn first, then positive fixed priorities. A listener that
// claims a touch in began gets its moved and ended; a swallowing one stops the others.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/geometry.hpp"

namespace eng {

class Node;

struct Touch {
    Vec2 location;       // design coordinates
    Vec2 startLocation;
    Vec2 previousLocation;
};

struct TouchListener {
    std::function<bool(const Touch&)> onBegan;  // true claims the touch
    std::function<void(const Touch&)> onMoved;
    std::function<void(const Touch&)> onEnded;
    std::function<void(const Touch&)> onCancelled;
    bool swallowTouches = false;
    bool enabled = true;
};
using TouchListenerPtr = std::shared_ptr<TouchListener>;

class TouchDispatcher {
public:
    void addWithSceneGraphPriority(TouchListenerPtr l, const std::shared_ptr<Node>& node);
    void addWithFixedPriority(TouchListenerPtr l, int priority);  // priority != 0
    void remove(const TouchListenerPtr& l);
    void removeForNode(const Node* node);
    // Forgets the listeners removed and those whose node is gone. The director does it once a
    // frame, between touches, so a screen rebuilt again and again leaves nothing behind.
    void prune();

    void began(Vec2 p);
    void moved(Vec2 p);
    void ended(Vec2 p);
    void cancelled();
    bool touching() const { return mTouching; }

    // Who claimed the last touch, in dispatch order (null owner: a fixed-priority listener).
    struct Claim {
        const Node* owner;
        bool swallows;
    };
    const std::vector<Claim>& lastClaims() const { return mLastClaims; }

    // Disabled while a screen transition runs, so no touch reaches a half-built screen.
    void setEnabled(bool e) { mEnabled = e; }
    bool enabled() const { return mEnabled; }

private:
    struct Entry {
        TouchListenerPtr listener;
        std::weak_ptr<Node> node;
        const Node* owner = nullptr;
        int priority = 0;
        bool removed = false;
    };
    std::vector<Entry*> ordered();
    void finish(Vec2 p, bool cancel);
    bool alive(const TouchListenerPtr& l) const;

    std::vector<std::unique_ptr<Entry>> mEntries;
    std::vector<std::weak_ptr<TouchListener>> mClaimed;
    std::vector<Claim> mLastClaims;
    Touch mTouch;
    bool mTouching = false;
    bool mEnabled = true;
};

}  // namespace eng
