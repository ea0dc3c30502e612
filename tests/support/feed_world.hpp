// The small world of the feed and answer-wait tests: FixtureWorld on the feed story, its wall
// clock at 2026-01-01 09:00 in the zone the story pins its notice hours to (UTC+9).
#pragma once
#include <memory>
#include <string>

#include "engine/clock.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"
#include "fixture_world.hpp"

namespace tmtest {

inline constexpr int64_t kNewYear = 1767225600;  // 2026-01-01 00:00 UTC, 09:00 in the story's zone
inline constexpr float kFrame = 1.f / 60.f;

class FeedWorld : public FixtureWorld {
protected:
    explicit FeedWorld(std::string story = "feed.plist") : FixtureWorld(std::move(story)) {}

    // A code of the follower's or mob's, posted at `postSec` (the clock's now by default).
    static std::string code(int chara, int classId, int branch = 0, int index = 0, int view = 1, int64_t postSec = 0) {
        return state::buildTmeetCode("01/01", chara, classId, branch, index, view,
                                     postSec ? postSec : eng::Clock::get().now());
    }
    void post(const std::string& c) {
        state::appendTimeLine(*store, c);
        store->flush();
    }
    // After the tutorial, the follower's thread ends with the player's reply and `wait` seconds left.
    void pick(int follower, int wait) {
        state::set(*store, state::keys::tutorialEnd, true);
        state::set(*store, state::keys::followerRelease(follower), true);
        if (state::get(*store, state::keys::replyLineIndex(follower)) == 0)
            state::appendReplyLine(*store, follower, code(follower, state::kClassThread));
        state::appendReplyLine(*store, follower, code(follower, state::kClassReply));
        state::set(*store, state::keys::replyTime(follower), wait);
        store->flush();
    }
    int replyTime(int follower) { return state::get(*store, state::keys::replyTime(follower)); }
};

}  // namespace tmtest
