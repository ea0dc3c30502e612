/*
 * Reads who is waiting straight from the store's flags and thread, so settling and the screens'
 * tick share one test; the notice helpers turn a moment into a local hour and text.
 */
#include "logic/reply_waits.hpp"

#include "engine/clock.hpp"
#include "state/keys.hpp"
#include "state/story_data.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"

namespace logic {

bool isWaitReply(const eng::Store& store, int follower) {
    using namespace state;
    return get(store, keys::followerRelease(follower)) && !get(store, keys::followerClearNow(follower)) &&
           !get(store, keys::followerFireNow(follower)) &&
           getClassId(lastReplyLine(store, follower)) == kClassReply;
}

void settleReplyWaits(eng::Store& store, int elapsed) {
    for (int f = 1; f <= kStoryFollowers; ++f) {
        // Followers not waiting keep their stored time untouched.
        if (!isWaitReply(store, f)) continue;
        auto key = state::keys::replyTime(f);
        state::set(store, key, state::get(store, key) - elapsed);
    }
}

int noticeHourAt(int64_t epochSeconds, int zoneSeconds) {
    int64_t local = epochSeconds + zoneSeconds;
    // Division truncates toward zero, so local -1 gives 0 - 1 = -1, which the next line wraps to
    // hour 23.
    int64_t hours = local / 3600 - (local % 3600 < 0 ? 1 : 0);  // whole hours down, before the epoch too
    return int((hours % 24 + 24) % 24);
}

int noticeZoneAt(const eng::Value& settings, int64_t epochSeconds) {
    // Tests presence, not value: a pinned offset of 0 still counts.
    if (auto pinned = state::noticeZone(settings)) return *pinned;
    return eng::Clock::get().zoneOffsetAt(epochSeconds);
}

bool isNoticeHour(int hour) { return hour >= 8 && hour <= 22; }

std::string noticeText(const eng::Value& settings, int follower) {
    return state::formatStoryText(state::noticeFormat(settings), state::followerAccountId(settings, follower));
}

}  // namespace logic
