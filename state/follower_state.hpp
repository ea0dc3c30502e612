// The small follower-state reads of the save store: blocks and the random pick of a released
// follower or mob for the next timeline post.
#pragma once
#include "engine/clock.hpp"
#include "engine/store.hpp"

namespace state {

bool isBlocked(const eng::Store& store, int follower);  // "follower_block%d" of the follower

// A released story follower (1-7), drawn as random() mod 7 + 1 until a released one comes up.
// 0 when none is released yet (the feed only asks after the tutorial, which releases follower 1).
int randomFollowerId(const eng::Store& store, eng::Clock& clock);

// A released mob (11-19), drawn as random() mod 9 + 11 until a released one comes up; 0 when none.
int randomMobFollowerId(const eng::Store& store, eng::Clock& clock);

}  // namespace state
