// The rules of the timeline feed: the tick's countdown to the next post, which kind of post a draw
// makes and the post itself, which stored entries the timeline shows, the re-post of a first tmeet
// that has scrolled out of sight, and the mobs and special tmeets that come with a follower. The
// posting rules write the store and answer with what they posted; the screen's members
// (frame/feed.cpp) show it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/clock.hpp"
#include "engine/store.hpp"
#include "engine/value.hpp"

namespace logic {

// The timeline shows, and a first tmeet stays in sight among, this many posts.
inline constexpr int kTimelineShown = 30;

enum class FeedKind { Follower, Mob, Promotion };
FeedKind feedKind(uint32_t draw);  // draw mod 100: below 60 a follower, below 95 a mob, else a promotion

// What one tick of the feed has to do, decided after the tutorial only. No flush.
struct FeedTick {
    bool post = false;        // the 30-second countdown ran out (and starts again): a post is due
    bool countWaits = false;  // the followers' answer waits count down
};
// Counts "tl_tmeet_time" down by one; at 1 it stores 30 again and the tick posts.
FeedTick feedTick(eng::Store& store);

// True once after a return to the foreground: the flag is taken (stored false, no flush).
bool takeForegroundReturn(eng::Store& store);

// One new post as the draw made it: author 0 when the draw posted nothing (a follower with no
// tmeet to post now, an empty list); otherwise the code appended at the top, flushed.
struct FeedPost {
    FeedKind kind = FeedKind::Follower;
    int author = 0;
    std::string code;
};
// A follower's current timeline posting group; -99 when it posts none. Asked only for the follower
// drawn, as the group goes by the replies the reply engine counts.
using PostingStage = std::function<int(int follower)>;
// A follower (a released one, drawn; after its normal end one of its end tmeets, else one of its
// current group), a released mob, or a promotion (element i posts as account i + 1).
FeedPost addTimeLineTmeet(eng::Store& store, const eng::Value& settings, eng::Clock& clock,
                          const PostingStage& stageOf);

// The re-post of the follower throughTmeetFollower names, appended with the timeline's and the
// back button's badges and flushed; follower 0 and no code when none is due.
struct ThroughTmeet {
    int follower = 0;
    std::string code;
};
ThroughTmeet addThroughTmeet(eng::Store& store, const eng::Clock& clock);

// The codes appended, oldest first: every tmeet of the follower's last special-tmeet group, each
// dated as it is written; one flush.
std::vector<std::string> releaseSpecialTmeet(eng::Store& store, const eng::Value& settings, const eng::Clock& clock,
                                             int follower);

// The follower's mobs released and, when it brings any, its special tmeets posted; flushed.
struct MobRelease {
    std::vector<int> mobs;
    std::vector<std::string> posted;
};
MobRelease mobFollowerRelease(eng::Store& store, const eng::Value& settings, const eng::Clock& clock, int follower);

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
