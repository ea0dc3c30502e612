#include "engine/notification_center.hpp"

#include <algorithm>

namespace eng {

namespace {
bool sameOwner(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}
}  // namespace

NotificationCenter& NotificationCenter::get() {
    static NotificationCenter c;
    return c;
}

// Marks before erasing so that a post in progress, which holds its own list, skips them too.
template <class Pred> void NotificationCenter::removeIf(Pred pred) {
    auto gone = std::stable_partition(mObservers.begin(), mObservers.end(),
                                      [&](const auto& o) { return !pred(*o); });
    for (auto it = gone; it != mObservers.end(); ++it) {
        (*it)->removed = true;
        (*it)->fn.reset();  // releases what it captured unless it is running right now
    }
    mObservers.erase(gone, mObservers.end());
}

void NotificationCenter::addObserver(std::weak_ptr<const void> owner, const std::string& name,
                                     Handler fn) {
    removeIf([](const Observer& o) { return o.owner.expired(); });
    if (owner.expired() || !fn) return;
    auto handler = std::make_shared<Handler>(std::move(fn));
    mObservers.push_back(
        std::make_shared<Observer>(Observer{std::move(owner), name, std::move(handler)}));
}

void NotificationCenter::removeObserver(const std::weak_ptr<const void>& owner,
                                        const std::string& name) {
    removeIf([&](const Observer& o) { return o.name == name && sameOwner(o.owner, owner); });
}

void NotificationCenter::removeAllObservers(const std::weak_ptr<const void>& owner) {
    removeIf([&](const Observer& o) { return sameOwner(o.owner, owner); });
}

void NotificationCenter::post(const std::string& name, void* data) {
    removeIf([](const Observer& o) { return o.owner.expired(); });
    std::vector<std::shared_ptr<Observer>> called;
    for (const auto& o : mObservers) {
        if (o->name == name) called.push_back(o);
    }
    for (const auto& o : called) {
        if (o->removed) continue;
        auto owner = o->owner.lock();  // keeps the owner alive while its handler runs
        if (!owner) continue;
        auto fn = o->fn;  // the handler may remove itself while running
        (*fn)(name, data);
    }
}

}  // namespace eng
