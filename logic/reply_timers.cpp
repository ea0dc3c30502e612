// The followers' answer waits as the screens see them: who is waiting, and the countdown step of
// the once-per-second tick (the hand-off itself is ReplyCountdown's).
#include "frame/common.hpp"
#include "logic/reply_countdown.hpp"
#include "logic/reply_waits.hpp"
#include "state/keys.hpp"

bool Common::isWaitReply(int follower) { return mStore && logic::isWaitReply(*mStore, follower); }

void Common::replyCountDown() {
    std::vector<ReplyCountdown::Wait> waits;
    for (int f = 1; f <= logic::kStoryFollowers; ++f)
        if (isWaitReply(f)) waits.push_back({f, state::get(*mStore, state::keys::replyTime(f))});
    // A screen not held by a shared pointer gets an empty reference: its steps only store.
    std::weak_ptr<Common> self = std::static_pointer_cast<Common>(weak_from_this().lock());
    ReplyCountdown::start(std::move(self), std::move(waits));
}

void Common::deliverReplyTmeet(int follower) { addReplyTmeet(follower); }
