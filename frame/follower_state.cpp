// Common's follower-state reads, through the store the screen holds.
#include "engine/clock.hpp"
#include "frame/common.hpp"
#include "state/follower_state.hpp"

bool Common::isBlocked(int follower) { return state::isBlocked(*mStore, follower); }
int Common::getRamdomFollowerId() { return state::randomFollowerId(*mStore, eng::Clock::get()); }
int Common::getRamdomMobFollowerId() { return state::randomMobFollowerId(*mStore, eng::Clock::get()); }
