// The followers' answer waits as the screens see them: who is waiting, the countdown step of the
// once-per-second tick (the hand-off itself is logic::ReplyCountdown's) and the delivery of an
// answer whose wait has run out, by the screen that asked while it is still the one showing.
#include "engine/director.hpp"
#include "frame/common.hpp"
#include "services/platform.hpp"
#include "logic/reply_countdown.hpp"
#include "logic/reply_waits.hpp"

namespace {

using logic::ReplyCountdown;

bool isShowing(const Common& screen) {  // on the running scene, not on its way out
    auto running = eng::Director::get().getRunningScene();
    for (const eng::Node* n = &screen; n; n = n->getParent())
        if (n == running.get()) return true;
    return false;
}

// A wait left is stored whatever screen shows; a wait run out is delivered by the screen, unless
// that screen has been replaced in the meantime: then it is left alone, and the next screen's tick
// delivers instead.
void countedDown(const std::weak_ptr<Common>& screen, const ReplyCountdown::Wait& counted, int left) {
    eng::Store* store = Platform::get().store;
    if (!store || ReplyCountdown::countDown(*store, counted, left) != ReplyCountdown::Outcome::Due) return;
    auto shown = screen.lock();
    if (!shown || !isShowing(*shown)) return;
    if (shown->isWaitReply(counted.follower)) shown->deliverReplyTmeet(counted.follower);
}

}  // namespace

bool Common::isWaitReply(int follower) { return mStore && logic::isWaitReply(*mStore, follower); }

void Common::replyCountDown() {
    // A screen not held by a shared pointer gets an empty reference: its steps only store.
    std::weak_ptr<Common> self = std::static_pointer_cast<Common>(weak_from_this().lock());
    ReplyCountdown::start(eng::Director::get().mainQueue(), ReplyCountdown::waitsOf(*mStore),
                          [self](const ReplyCountdown::Wait& counted, int left) { countedDown(self, counted, left); });
}

void Common::deliverReplyTmeet(int follower) { addReplyTmeet(follower); }
