/*
 * Judges waiting from stored flags and the thread's last line, never from the seconds left, so
 * settling can't change who waits.
 */
#include "logic/reply_waits.hpp"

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
        if (!isWaitReply(store, f)) continue;
        auto key = state::keys::replyTime(f);
        // With 20 seconds left and 50 elapsed, -30 is stored unclamped.
        state::set(store, key, state::get(store, key) - elapsed);
    }
}

int noticeHourAt(int64_t epochSeconds) {
    constexpr int64_t kZoneOffset = 9 * 3600;
    // Epoch 54000 is 15:00 UTC: adding 32400 gives 86400, or 24 hours, and the remainder wraps
    // that to 0.
    return int((epochSeconds + kZoneOffset) / 3600 % 24);
}

bool isNoticeHour(int hour) { return hour >= 8 && hour <= 22; }

std::string noticeText(const eng::Value& settings, int follower) {
    return state::formatStoryText(state::noticeFormat(settings), state::followerAccountId(settings, follower));
}

}  // namespace logic
