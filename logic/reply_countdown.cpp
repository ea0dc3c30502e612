#include "logic/reply_countdown.hpp"

#include <future>
#include <memory>

#include "engine/worker.hpp"
#include "logic/reply_waits.hpp"
#include "state/keys.hpp"

namespace logic {

std::vector<ReplyCountdown::Wait> ReplyCountdown::waitsOf(const eng::Store& store) {
    std::vector<Wait> waits;
    for (int f = 1; f <= kStoryFollowers; ++f)
        if (isWaitReply(store, f)) waits.push_back({f, state::get(store, state::keys::replyTime(f))});
    return waits;
}

void ReplyCountdown::start(eng::MainQueue& queue, std::vector<Wait> waits, Step step) {
    if (waits.empty()) return;
    // Shared, not moved in: the job must be copyable, and the worker may still be inside
    // set_value when this thread has woken and gone on.
    auto queued = std::make_shared<std::promise<void>>();
    std::future<void> handedOver = queued->get_future();
    eng::handOff([step = std::move(step), waits = std::move(waits), &queue, queued] {
        for (const Wait& w : waits) {
            int left = w.seconds - 1;
            queue.post([step, w, left] { step(w, left); });
        }
        queued->set_value();
    });
    handedOver.wait();
}

ReplyCountdown::Outcome ReplyCountdown::countDown(eng::Store& store, const Wait& counted, int left) {
    // Between the tick and this step the wait may have changed: settled for time spent away (the
    // step was queued just before the game left) or set anew by a pick. The step was counted from
    // the old value, so it is dropped; the next tick counts on from what is stored then.
    auto key = state::keys::replyTime(counted.follower);
    if (state::get(store, key) != counted.seconds) return Outcome::Changed;
    if (left <= 0) return Outcome::Due;
    state::set(store, key, left);
    store.flush();
    return Outcome::Stored;
}

}  // namespace logic
