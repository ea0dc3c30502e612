#include "host/desktop_host.hpp"

#include "host/web_address.hpp"

#include <libnotify/notify.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/clipboard.hpp"
#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "host/store_page.hpp"

extern char** environ;

namespace host {

namespace {

const char* const kCopiedNote = "已複製到剪貼簿";
const char* const kNotCopiedNote = "無法複製到剪貼簿";
const char* const kBrowserOpener = "xdg-open";

// The address as the log shows it: a control character (a line break in a story's link) as '?'.
std::string forLog(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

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

DesktopHost::DesktopHost(std::string dataDir) : mDataDir(std::move(dataDir)) {
    auto notices = std::make_shared<DesktopNotices>();
    mPost = [notices](int id, const std::string& message) { notices->post(id, message); };
    mWithdraw = [notices](int id) { notices->withdraw(id); };
    mWorker = std::thread([this] { run(); });
}

DesktopHost::DesktopHost(Post post, Withdraw withdraw)
    : mPost(std::move(post)), mWithdraw(std::move(withdraw)), mWorker([this] { run(); }) {}

DesktopHost::~DesktopHost() {
    reapChildren();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    mWorker.join();
}

// ---- share, analytics, addresses, API level

void DesktopHost::showShareDialog(const std::string& text, const std::string& app, const std::string& image) {
    RecordingHost::showShareDialog(text, app, image);
    bool copied = mClipboard ? mClipboard(text) : eng::setClipboardText(text);
    if (callbacks().shareClosed) callbacks().shareClosed(copied ? kCopiedNote : kNotCopiedNote);
}

void DesktopHost::trackEvent(const std::string& category, const std::string& action, const std::string& label) {
    RecordingHost::trackEvent(category, action, label);
    if (mDataDir.empty()) return;
    std::filesystem::path file = std::filesystem::path(mDataDir) / analyticsFileName();
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << analyticsLine(eng::Clock::get().now(), category, action, label) << '\n';
    out.flush();
    if (!out) eng::log("analytics: could not write %s", file.string().c_str());
}

std::string DesktopHost::analyticsLine(long long time, const std::string& category, const std::string& action,
                                       const std::string& label) {
    nlohmann::ordered_json line = {{"time", time}, {"category", category}, {"action", action}, {"label", label}};
    // A text that is not UTF-8 is written with replacement characters rather than dropped.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool DesktopHost::isOpenable(const std::string& url) { return isWebAddress(url); }

void DesktopHost::showOpenUrl(const std::string& url) {
    RecordingHost::showOpenUrl(url);
    openAddress(url);
}

void DesktopHost::openAddress(const std::string& url) {
    if (!isOpenable(url)) {
        eng::log("refused to open \"%s\": only http and https addresses are opened", forLog(url).c_str());
        return;
    }
    std::vector<std::string> argv = {kBrowserOpener, url};
    bool started = mLauncher ? mLauncher(argv) : spawn(argv);
    if (!started) eng::log("could not start %s for %s", kBrowserOpener, forLog(url).c_str());
}

void DesktopHost::showStorePage(const std::string& packageName) {
    RecordingHost::showStorePage(packageName);
    openAddress(storePageUrl(packageName));
}

int DesktopHost::getApiLevel() {
    RecordingHost::getApiLevel();
    return 0;
}

// posix_spawnp with an argument vector: the address reaches the opener as one argument, never
// through a shell. The child is reaped later, without waiting for the browser.
bool DesktopHost::spawn(const std::vector<std::string>& argv) {
    reapChildren();
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int error = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (error != 0) return false;
    mChildren.push_back(pid);
    return true;
}

void DesktopHost::reapChildren() {
    std::erase_if(mChildren, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

// ---- local notices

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
