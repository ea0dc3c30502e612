#include "state/follower_state.hpp"

#include "state/keys.hpp"

namespace state {

namespace {

bool isReleased(const eng::Store& store, int n, int firstMob) {
    return n >= firstMob ? get(store, keys::mobFollowerRelease(n)) : get(store, keys::followerRelease(n));
}

// Draws first + random() mod count until a released number comes up. Checking beforehand keeps
// an empty pool from hanging the game; it draws nothing, so the random sequence is unchanged.
int drawReleased(const eng::Store& store, eng::Clock& clock, int first, int count, int firstMob) {
    bool any = false;
    for (int n = first; n < first + count && !any; ++n) any = isReleased(store, n, firstMob);
    if (!any) return 0;
    for (;;) {
        int n = int(clock.random() % uint32_t(count)) + first;
        if (isReleased(store, n, firstMob)) return n;
    }
}

constexpr int kFirstMob = 11;

}  // namespace

bool isBlocked(const eng::Store& store, int follower) { return get(store, keys::followerBlock(follower)); }

int randomFollowerId(const eng::Store& store, eng::Clock& clock) {
    return drawReleased(store, clock, 1, 7, kFirstMob);
}

int randomMobFollowerId(const eng::Store& store, eng::Clock& clock) {
    return drawReleased(store, clock, kFirstMob, 9, kFirstMob);
}

}  // namespace state
