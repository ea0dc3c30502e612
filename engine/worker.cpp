/*
 * Starts jobs on detached threads, or at once in the browser, and queues others for after the
 * frame.
 */
#include "engine/worker.hpp"

#include <thread>
#include <utility>
#include <vector>

namespace eng {

#ifdef __EMSCRIPTEN__
void handOff(std::function<void()> job) { job(); }
#else
void handOff(std::function<void()> job) { std::thread(std::move(job)).detach(); }
#endif

namespace {
std::vector<std::function<void()>> gAfterFrame;  // the main thread's alone
}

void afterFrame(std::function<void()> job) { gAfterFrame.push_back(std::move(job)); }

void runAfterFrame() {
    // Emptied before the jobs run, so one that calls afterFrame does not grow the list being
    // walked.
    for (auto& job : std::exchange(gAfterFrame, {})) job();
}

}  // namespace eng
