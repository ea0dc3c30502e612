/*
 * Keeps touch listeners and passes a single touch to them in a fixed order. began sorts the live
 * entries with ordered, offers the touch to each and remembers those that claim it; moved and
 * finish then talk to these alone. Removal only marks an entry, and prune frees it later, so
 * listeners can be removed from inside a callback.
 */
#include "engine/touch.hpp"

#include <algorithm>
#include <unordered_map>

#include "engine/director.hpp"
#include "engine/node.hpp"

namespace eng {

void TouchDispatcher::addWithSceneGraphPriority(TouchListenerPtr l, const std::shared_ptr<Node>& node) {
    auto e = std::make_unique<Entry>();
    e->listener = std::move(l);
    e->node = node;
    // The raw address is only compared and used as a map key, not followed; the weak pointer tells
    // whether the node still exists.
    e->owner = node.get();
    mEntries.push_back(std::move(e));
}

void TouchDispatcher::addWithFixedPriority(TouchListenerPtr l, int priority) {
    auto e = std::make_unique<Entry>();
    e->listener = std::move(l);
    // Zero is moved to 1, so it sorts with the positive priorities, after the node listeners.
    e->priority = priority == 0 ? 1 : priority;
    mEntries.push_back(std::move(e));
}

void TouchDispatcher::remove(const TouchListenerPtr& l) {
    for (auto& e : mEntries)
        if (e->listener == l) e->removed = true;
}

void TouchDispatcher::removeForNode(const Node* node) {
    for (auto& e : mEntries)
        if (e->owner == node) e->removed = true;
}

namespace {
// Numbers the nodes by drawing order, relying on children being sorted by z. A node with one child
// at z -1 and one at 0 gets 1, the children 0 and 2.
void drawOrder(const Node* n, std::unordered_map<const Node*, int>& order, int& next) {
    // Same order as drawing: negative z children, the node, the rest.
    const auto& children = n->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) drawOrder(children[i].get(), order, next);
    order[n] = next++;
    for (; i < children.size(); ++i) drawOrder(children[i].get(), order, next);
}
}  // namespace

// Frees entries, so pointers returned earlier by ordered must not be used after it.
void TouchDispatcher::prune() {
    mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(),
                                  [](const auto& e) { return e->removed || (e->owner && e->node.expired()); }),
                   mEntries.end());
}

std::vector<TouchDispatcher::Entry*> TouchDispatcher::ordered() {
    prune();
    std::unordered_map<const Node*, int> order;
    int next = 0;
    if (auto scene = Director::get().getRunningScene()) drawOrder(scene.get(), order, next);
    std::vector<Entry*> fixedLow, graph, fixedHigh;
    for (auto& e : mEntries) {
        if (!e->owner) {
            (e->priority < 0 ? fixedLow : fixedHigh).push_back(e.get());
        } else if (auto n = e->node.lock(); n && n->isShownOnScreen() && order.count(n.get())) {
            graph.push_back(e.get());
        }
    }
    auto byPriority = [](Entry* a, Entry* b) { return a->priority < b->priority; };
    std::stable_sort(fixedLow.begin(), fixedLow.end(), byPriority);
    std::stable_sort(fixedHigh.begin(), fixedHigh.end(), byPriority);
    // Highest number first, as it was drawn on top. Listeners on one node keep the order they were
    // added in.
    std::stable_sort(graph.begin(), graph.end(), [&](Entry* a, Entry* b) { return order[a->owner] > order[b->owner]; });
    std::vector<Entry*> all = fixedLow;
    all.insert(all.end(), graph.begin(), graph.end());
    all.insert(all.end(), fixedHigh.begin(), fixedHigh.end());
    return all;
}

// A listener removed while its touch was under way hears no more of it.
bool TouchDispatcher::alive(const TouchListenerPtr& l) const {
    return std::any_of(mEntries.begin(), mEntries.end(), [&](const auto& e) { return e->listener == l && !e->removed; });
}

void TouchDispatcher::began(Vec2 p) {
    // Done before the mEnabled test, so the old touch is cancelled even while dispatch is
    // disabled.
    if (mTouching) cancelled();
    if (!mEnabled) return;
    mTouching = true;
    mTouch = Touch{p, p, p};
    mClaimed.clear();
    mLastClaims.clear();
    for (Entry* e : ordered()) {
        if (e->removed || !e->listener->enabled || !e->listener->onBegan) continue;
        // Holds the listener for the whole call, whatever its callback lets go of.
        auto keep = e->listener;
        if (keep->onBegan(mTouch)) {
            mClaimed.push_back(keep);
            mLastClaims.push_back({e->owner, keep->swallowTouches});
            if (keep->swallowTouches) break;
        }
    }
}

void TouchDispatcher::moved(Vec2 p) {
    if (!mTouching) return;
    mTouch.previousLocation = mTouch.location;
    mTouch.location = p;
    // Callbacks may change mClaimed, so a copy is walked.
    auto claimed = mClaimed;
    for (auto& w : claimed)
        if (auto l = w.lock(); l && l->onMoved && alive(l)) l->onMoved(mTouch);
}

void TouchDispatcher::finish(Vec2 p, bool cancel) {
    if (!mTouching) return;
    // Cleared first, so a callback that ends or cancels the touch again has no effect.
    mTouching = false;
    mTouch.previousLocation = mTouch.location;
    mTouch.location = p;
    auto claimed = std::move(mClaimed);
    mClaimed.clear();
    for (auto& w : claimed) {
        auto l = w.lock();
        if (!l || !alive(l)) continue;
        if (cancel ? bool(l->onCancelled) : bool(l->onEnded)) (cancel ? l->onCancelled : l->onEnded)(mTouch);
    }
}

void TouchDispatcher::ended(Vec2 p) { finish(p, false); }
void TouchDispatcher::cancelled() { finish(mTouch.location, true); }

}  // namespace eng
