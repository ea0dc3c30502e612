// The rules of the timeline feed that need no screen: which kind of post a draw makes, which stored
// entries the timeline shows, whose first tmeet has scrolled out of sight, and which mobs come with
// a follower. The screen's members (logic/timeline_feed.cpp) post and draw by these.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/store.hpp"
#include "engine/value.hpp"

namespace logic {

// The timeline shows, and a first tmeet stays in sight among, this many posts.
inline constexpr int kTimelineShown = 30;

enum class FeedKind { Follower, Mob, Promotion };
FeedKind feedKind(uint32_t draw);  // draw mod 100: below 60 a follower, below 95 a mob, else a promotion

// Timeline positions to show, newest first: at most 30 entries that are neither a flaming
// follower's own post, nor by an author who blocked the player, nor withdrawn, nor older than their
// author's last restart.
std::vector<int> shownTimeLine(const eng::Store& store, const eng::Value& settings);

// The follower whose first tmeet is to be posted again (0 for none): released, thread not opened
// yet, and 30 posts by authors who have not blocked the player stand above the first tmeet.
// Follower 6 never is.
int throughTmeetFollower(const eng::Store& store);

// The mobs a follower brings along when released (none for 7).
const std::vector<int>& releasedMobs(int follower);

}  // namespace logic
