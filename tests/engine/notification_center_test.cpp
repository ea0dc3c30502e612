/*
 * Pins down when a NotificationCenter handler runs and when it is dropped. A handler is registered
 * for an owner object and goes away with it, or when it is removed by hand. The handlers record
 * their calls in a counter, a text or a list, so a test can compare the order of the calls as well
 * as their number. The later tests change registrations from inside a running post.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/notification_center.hpp"

using eng::NotificationCenter;

namespace {

TEST(NotificationCenter, ObserversGoAwayWithTheirOwner) {
    NotificationCenter nc;
    auto owner = std::make_shared<int>(0);
    auto captured = std::make_shared<int>(0);
    int calls = 0;
    nc.addObserver(owner, "movie_show", [&calls, captured](const std::string&, void*) { ++calls; });
    nc.post("movie_show");
    EXPECT_EQ(calls, 1);

    // Nothing is removed by hand: the end of the owner alone must keep the handler from running.
    owner.reset();
    nc.post("movie_show");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(nc.observerCount(), 0u);
    EXPECT_EQ(captured.use_count(), 1);  // the handler and what it held are gone
}

// A screen takes its registrations away in its destructor, when weak_from_this() has expired.
TEST(NotificationCenter, OwnerCanRemoveItselfFromItsDestructor) {
    struct Screen : std::enable_shared_from_this<Screen> {
        NotificationCenter& nc;
        explicit Screen(NotificationCenter& c) : nc(c) {}
        // shared_from_this() would throw here, as the last shared_ptr is gone. The expired
        // weak_ptr still belongs to the same control block, so owners can be compared without
        // locking it.
        ~Screen() { nc.removeAllObservers(weak_from_this()); }
    };
    NotificationCenter nc;
    auto screen = std::make_shared<Screen>(nc);
    nc.addObserver(screen, "a", [](const std::string&, void*) {});
    nc.addObserver(screen, "b", [](const std::string&, void*) {});
    EXPECT_EQ(nc.observerCount(), 2u);
    screen.reset();
    EXPECT_EQ(nc.observerCount(), 0u);
}

TEST(NotificationCenter, ChangesDuringPostApplyAtOnceForRemovalsAndNextPostForAdditions) {
    NotificationCenter nc;
    auto a = std::make_shared<int>(), b = std::make_shared<int>(), c = std::make_shared<int>();
    auto d = std::make_shared<int>();
    std::string calls;
    auto note = [&calls](const char* who) {
        return [&calls, who](const std::string&, void*) { calls += who; };
    };
    nc.addObserver(a, "n", [&](const std::string&, void*) {
        calls += "a";
        nc.removeObserver(b, "n");
        nc.addObserver(d, "n", note("d"));
    });
    nc.addObserver(b, "n", note("b"));
    nc.addObserver(c, "n", [&](const std::string&, void*) {
        calls += "c";
        // Takes away both registrations of c, so "other" finds nobody at the end.
        nc.removeAllObservers(c);  // itself, while running
    });
    nc.addObserver(c, "other", note("x"));

    nc.post("n");
    // a removes b before its turn, and d is added too late for this post. The second post reaches
    // a and that d, but not the d which a adds once more while it runs.
    EXPECT_EQ(calls, "ac");
    calls.clear();
    nc.post("n");
    EXPECT_EQ(calls, "ad");
    nc.post("other");
    EXPECT_EQ(calls, "ad");
}

TEST(NotificationCenter, NestedPostPassesDataAndItsRemovalsHoldForTheOuterPost) {
    NotificationCenter nc;
    auto first = std::make_shared<int>(), second = std::make_shared<int>();
    auto inner = std::make_shared<int>();
    std::vector<std::string> calls;
    int payload = 7;
    nc.addObserver(first, "skip_opening", [&](const std::string& name, void*) {
        calls.push_back(name);
        nc.post("inner", &payload);
    });
    nc.addObserver(second, "skip_opening", [&](const std::string& name, void*) {
        calls.push_back(name);
    });
    nc.addObserver(inner, "inner", [&](const std::string& name, void* data) {
        calls.push_back(name + std::to_string(*static_cast<int*>(data)));
        nc.removeObserver(second, "skip_opening");
    });

    // first runs and posts "inner", whose handler removes second while the outer post is still
    // under way, so "skip_opening" is recorded only once.
    nc.post("skip_opening");
    EXPECT_EQ(calls, (std::vector<std::string>{"skip_opening", "inner7"}));
}

}  // namespace
