#include "host/desktop_host.hpp"

#include <libnotify/notify.h>

#include <cstdio>
#include <memory>

namespace host {

namespace {

// The desktop's notification service, one notification per notice number. Used from the host's
// worker thread only.
struct DesktopNotices {
    bool started = false;
    bool failed = false;
    std::map<int, NotifyNotification*> shown;

    ~DesktopNotices() {
        for (auto& [id, n] : shown) g_object_unref(G_OBJECT(n));
        if (started) notify_uninit();
    }
    bool start() {
        if (!started && !failed) {
            started = notify_init("Tmitter");
            failed = !started;
            if (failed) std::fprintf(stderr, "tmitter: no desktop notifications on this desktop\n");
        }
        return started;
    }
    void post(int id, const std::string& message) {
        if (!start()) return;
        withdraw(id);  // a notice of the same number replaces the one before
        NotifyNotification* n = notify_notification_new("Tmitter", message.c_str(), nullptr);
        GError* error = nullptr;
        if (!notify_notification_show(n, &error)) {
            std::fprintf(stderr, "tmitter: the notice %d could not be shown: %s\n", id, error ? error->message : "?");
            if (error) g_error_free(error);
            g_object_unref(G_OBJECT(n));
            return;
        }
        shown[id] = n;
    }
    void withdraw(int id) {
        auto it = shown.find(id);
        if (it == shown.end()) return;
        notify_notification_close(it->second, nullptr);
        g_object_unref(G_OBJECT(it->second));
        shown.erase(it);
    }
};

}  // namespace

DesktopHost::DesktopHost() {
    auto notices = std::make_shared<DesktopNotices>();
    mPost = [notices](int id, const std::string& message) { notices->post(id, message); };
    mWithdraw = [notices](int id) { notices->withdraw(id); };
    mWorker = std::thread([this] { run(); });
}

DesktopHost::DesktopHost(Post post, Withdraw withdraw)
    : mPost(std::move(post)), mWithdraw(std::move(withdraw)), mWorker([this] { run(); }) {}

DesktopHost::~DesktopHost() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    mWorker.join();
}

void DesktopHost::showLocalNotification(const std::string& message, int seconds, int id) {
    RecordingHost::showLocalNotification(message, seconds, id);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mDue[id] = {std::chrono::steady_clock::now() + std::chrono::seconds(seconds), message};
        mWithdrawRequests.erase(id);
    }
    mWake.notify_all();
}

void DesktopHost::cancelLocalNotification(int id) {
    RecordingHost::cancelLocalNotification(id);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mDue.erase(id);
        mWithdrawRequests.insert(id);
    }
    mWake.notify_all();
}

void DesktopHost::run() {
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mStop) {
        withdrawRequested(lock);
        postDue(lock);
        if (mStop || !mWithdrawRequests.empty()) continue;
        if (mDue.empty()) {
            mWake.wait(lock);
        } else {
            TimePoint next = TimePoint::max();
            for (auto& [id, due] : mDue) next = std::min(next, due.at);
            mWake.wait_until(lock, next);
        }
    }
}

// The calls out go without the lock, so the game never waits for the desktop.
void DesktopHost::withdrawRequested(std::unique_lock<std::mutex>& lock) {
    std::set<int> ids;
    ids.swap(mWithdrawRequests);
    for (int id : ids) {
        if (!mShown.erase(id)) continue;
        lock.unlock();
        mWithdraw(id);
        lock.lock();
    }
}

void DesktopHost::postDue(std::unique_lock<std::mutex>& lock) {
    auto now = std::chrono::steady_clock::now();
    for (auto it = mDue.begin(); it != mDue.end();) {
        if (it->second.at > now) {
            ++it;
            continue;
        }
        int id = it->first;
        std::string message = std::move(it->second.message);
        it = mDue.erase(it);
        mShown.insert(id);
        lock.unlock();
        mPost(id, message);
        lock.lock();
        it = mDue.upper_bound(id);  // the map may have changed while unlocked
    }
}

}  // namespace host
