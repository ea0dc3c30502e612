#include "logic/reply_countdown.hpp"

#include <future>
#include <thread>

#include "engine/director.hpp"
#include "frame/common.hpp"
#include "services/platform.hpp"
#include "state/keys.hpp"

void ReplyCountdown::start(std::weak_ptr<Common> screen, std::vector<Wait> waits) {
    if (waits.empty()) return;
    std::promise<void> queued;
    std::future<void> handedOver = queued.get_future();
    eng::MainQueue& queue = eng::Director::get().mainQueue();
    std::thread([screen = std::move(screen), waits = std::move(waits), &queue, queued = std::move(queued)]() mutable {
        for (const Wait& w : waits) {
            int left = w.seconds - 1;
            queue.post([screen, w, left] { step(screen, w, left); });
        }
        queued.set_value();
    }).detach();
    handedOver.wait();
}

void ReplyCountdown::step(const std::weak_ptr<Common>& screen, const Wait& counted, int left) {
    eng::Store* store = Platform::get().store;
    if (!store) return;
    // Between the tick and this step the wait may have changed: settled for time spent away (the
    // step was queued just before the game left) or set anew by a pick. The step was counted from
    // the old value, so it is dropped; the next tick counts on from what is stored then.
    auto key = state::keys::replyTime(counted.follower);
    if (state::get(*store, key) != counted.seconds) return;
    if (left > 0) {
        state::set(*store, key, left);
        store->flush();
        return;
    }
    auto shown = screen.lock();
    if (!shown || !isShowing(*shown)) return;
    if (shown->isWaitReply(counted.follower)) shown->deliverReplyTmeet(counted.follower);
}

bool ReplyCountdown::isShowing(const Common& screen) {
    auto running = eng::Director::get().getRunningScene();
    for (const eng::Node* n = &screen; n; n = n->getParent())
        if (n == running.get()) return true;
    return false;
}
