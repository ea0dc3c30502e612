// The once-per-second tick of every screen (Common::secCountDown) with all seven followers
// waiting for their answers, and beside it with none waiting: the feed's countdown and its post
// every thirtieth tick, the answer-wait steps handed back through the main-thread queue, and the
// flushes, measured until the queue is empty again, as one frame of the game runs them. The save's
// writer thread is given the time to write each tick's groups outside the timing, as the second
// between two ticks gives it.
#include <benchmark/benchmark.h>

#include "bench/support/game_world.hpp"
#include "engine/clock.hpp"
#include "state/keys.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"

using bench::GameWorld;
using namespace state;

namespace {

constexpr int kFollowers = 7;
constexpr int kLongWait = 1'000'000'000;  // no answer arrives while the tick is measured

// After the tutorial, every follower out, each thread opened by the follower; the first
// `waiting` of them end with the player's reply, so they wait for their answers.
void followersWaiting(eng::Store& store, int waiting) {
    const eng::Clock& clock = eng::Clock::get();
    set(store, keys::tutorialEnd, true);
    for (int mob = 11; mob <= 19; ++mob) set(store, keys::mobFollowerRelease(mob), true);
    for (int f = 1; f <= kFollowers; ++f) {
        set(store, keys::followerRelease(f), true);
        // The thread's opening line first: the restart keeps it and drops the rest (a pick of the
        // other row measured before this one).
        if (replyLineCount(store, f) == 0) appendReplyLine(store, f, newTmeetCode(clock, f, kClassThread, 0, 0));
        restartReplyList(store, f);
        if (f <= waiting) appendReplyLine(store, f, newTmeetCode(clock, f, kClassReply, 0, 0));
        set(store, keys::replyTime(f), kLongWait);
    }
    store.flush();
}

void tick(benchmark::State& state) {
    GameWorld& world = GameWorld::get();
    if (!world.ok()) return state.SkipWithError(world.error().c_str());
    eng::Store& store = world.store();
    int waiting = int(state.range(0));
    followersWaiting(store, waiting);
    auto screen = world.show();
    if (!screen) return state.SkipWithError("the plain screen could not be built");
    for (int f = 1; f <= kFollowers; ++f)
        if (screen->isWaitReply(f) != (f <= waiting)) return state.SkipWithError("the followers do not wait as set");
    eng::MainQueue& queue = eng::Director::get().mainQueue();
    for (auto _ : state) {
        screen->secCountDown(1.0f);
        queue.drain();
        state.PauseTiming();
        store.sync();
        state.ResumeTiming();
    }
    // Every tick counted every wait down by one.
    for (int f = 1; f <= waiting; ++f)
        if (get(store, keys::replyTime(f)) != kLongWait - int(state.iterations()))
            return state.SkipWithError("the answer waits were not counted down once per tick");
}
BENCHMARK(tick)->Name("tick")->Arg(0)->Arg(7)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
