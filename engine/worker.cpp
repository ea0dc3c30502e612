/*
 * Hands each job to a detached thread, or under Emscripten to a mutex-guarded queue that one kept
 * thread drains in order of arrival; either way the caller gets no handle to wait on.
 */
#include "engine/worker.hpp"

#include <thread>
#ifdef __EMSCRIPTEN__
#include <condition_variable>
#include <deque>
#include <mutex>
#endif

namespace eng {

#ifdef __EMSCRIPTEN__
namespace {

class KeptWorker {
public:
    KeptWorker() { std::thread([this] { run(); }).detach(); }
    void add(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mJobs.push_back(std::move(job));
        }
        mWake.notify_one();
    }

private:
    void run() {
        for (;;) {
            std::unique_lock<std::mutex> lock(mMutex);
            mWake.wait(lock, [this] { return !mJobs.empty(); });
            auto job = std::move(mJobs.front());
            mJobs.pop_front();
            // Unlocking before the call lets a job queue further work itself and keeps callers of
            // add from waiting while it runs.
            lock.unlock();
            job();
        }
    }
    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<std::function<void()>> mJobs;
};

}  // namespace

void runOffMainThread(std::function<void()> job) {
    // The page never ends the game's runtime, so the thread is never stopped and never freed.
    static KeptWorker* worker = new KeptWorker;
    worker->add(std::move(job));
}
#else
void runOffMainThread(std::function<void()> job) { std::thread(std::move(job)).detach(); }
#endif

}  // namespace eng
