#include "logic/reply_countdown.hpp"

#include <future>
#include <thread>

#include "engine/director.hpp"
#include "frame/common.hpp"
#include "frame/platform.hpp"
#include "state/keys.hpp"

void ReplyCountdown::start(std::weak_ptr<Common> screen, std::vector<Wait> waits) {
    if (waits.empty()) return;
    std::promise<void> queued;
    std::future<void> handedOver = queued.get_future();
    eng::MainQueue& queue = eng::Director::get().mainQueue();
    std::thread([screen = std::move(screen), waits = std::move(waits), &queue, queued = std::move(queued)]() mutable {
        for (const Wait& w : waits) {
            int left = w.seconds - 1;
            queue.post([screen, follower = w.follower, left] { step(screen, follower, left); });
        }
        queued.set_value();
    }).detach();
    handedOver.wait();
}

void ReplyCountdown::step(const std::weak_ptr<Common>& screen, int follower, int wait) {
    if (wait > 0) {
        if (eng::Store* store = Platform::get().store) {
            state::set(*store, state::keys::replyTime(follower), wait);
            store->flush();
        }
        return;
    }
    auto shown = screen.lock();
    if (!shown || !isShowing(*shown)) return;
    if (shown->isWaitReply(follower)) shown->deliverReplyTmeet(follower);
}

bool ReplyCountdown::isShowing(const Common& screen) {
    auto running = eng::Director::get().getRunningScene();
    for (const eng::Node* n = &screen; n; n = n->getParent())
        if (n == running.get()) return true;
    return false;
}
