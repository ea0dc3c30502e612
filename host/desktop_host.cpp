#include "host/desktop_host.hpp"

#include "host/web_address.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/clipboard.hpp"
#include "engine/clock.hpp"
#include "engine/director.hpp"
#include "engine/log.hpp"
#include "host/store_page.hpp"

extern char** environ;

namespace host {

namespace {

// What became of the text, as the game words it (keys of its table of texts).
const char* const kCopiedNote = "share.copied";
const char* const kNotCopiedNote = "share.not_copied";
const char* const kBrowserOpener = "xdg-open";

// The address as the log shows it: a control character (a line break in a story's link) as '?'.
std::string forLog(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

}  // namespace

DesktopHost::DesktopHost(std::string dataDir) : mDataDir(std::move(dataDir)) {
    // The game's queue is taken here, on the main thread; a click comes on the notices' own thread.
    eng::MainQueue* queue = &eng::Director::get().mainQueue();
    auto desktop = std::make_shared<DesktopNotices>([this, queue, alive = mAlive](int id) { noticeClicked(*queue, alive, id); });
    mDesktop = desktop;
    startWorker([desktop](int id, const std::string& message, const NoticeLook& look) { desktop->post(id, message, look); },
                [desktop](int id) { desktop->withdraw(id); });
}

DesktopHost::DesktopHost(Post post, Withdraw withdraw) {
    startWorker([post = std::move(post)](int id, const std::string& message, const NoticeLook&) { post(id, message); },
                std::move(withdraw));
}

void DesktopHost::startWorker(Show post, Withdraw withdraw) {
    mNotices = std::make_shared<Notices>();
    mNotices->post = std::move(post);
    mNotices->withdraw = std::move(withdraw);
    mWorker = std::thread([notices = mNotices] { notices->run(); });
}

DesktopHost::~DesktopHost() {
    *mAlive = false;
    if (mDesktop) mDesktop->forgetClicks();  // it may outlive the host with a worker left behind
    reapChildren();
    std::unique_lock<std::mutex> lock(mNotices->mutex);
    mNotices->stop = true;
    mNotices->wake.notify_all();
    bool finished = mNotices->wake.wait_for(lock, kStopWait, [this] { return mNotices->finished; });
    lock.unlock();
    if (finished) mWorker.join();
    else mWorker.detach();  // inside a call the desktop does not answer; it ends with the process
}

// A click comes on the notices' own thread; the game hears of it on the main thread, where the
// host is also destroyed: a click that comes after the host has gone is dropped there.
void DesktopHost::noticeClicked(eng::MainQueue& queue, const std::shared_ptr<bool>& alive, int id) {
    queue.post([this, alive, id] {
        if (*alive && callbacks().noticeOpened) callbacks().noticeOpened(id);
    });
}

// ---- share, analytics, addresses, API level

void DesktopHost::showShareDialog(const std::string& text, const std::string& app, const std::string& image) {
    RecordingHost::showShareDialog(text, app, image);
    bool copied = mClipboard ? mClipboard(text) : eng::setClipboardText(text);
    if (callbacks().shareClosed) callbacks().shareClosed(copied ? kCopiedNote : kNotCopiedNote);
}

void DesktopHost::trackEvent(const std::string& category, const std::string& action, const std::string& label) {
    RecordingHost::trackEvent(category, action, label);
    if (!mDataDir.empty()) appendAnalytics(mDataDir, eng::Clock::get().now(), category, action, label);
}

std::string DesktopHost::analyticsLine(long long time, const std::string& category, const std::string& action,
                                       const std::string& label) {
    return host::analyticsLine(time, category, action, label);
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
    NoticeLook look = mLooks ? mLooks(id) : NoticeLook{};
    {
        std::lock_guard<std::mutex> lock(mNotices->mutex);
        mNotices->due[id] = {std::chrono::steady_clock::now() + std::chrono::seconds(seconds), message, look};
        mNotices->withdrawRequests.erase(id);
    }
    mNotices->wake.notify_all();
}

void DesktopHost::cancelLocalNotification(int id) {
    RecordingHost::cancelLocalNotification(id);
    {
        std::lock_guard<std::mutex> lock(mNotices->mutex);
        mNotices->due.erase(id);
        mNotices->withdrawRequests.insert(id);
    }
    mNotices->wake.notify_all();
}

void DesktopHost::Notices::run() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!stop) {
        withdrawRequested(lock);
        postDue(lock);
        if (stop || !withdrawRequests.empty()) continue;
        if (due.empty()) {
            wake.wait(lock);
        } else {
            TimePoint next = TimePoint::max();
            for (auto& [id, d] : due) next = std::min(next, d.at);
            wake.wait_until(lock, next);
        }
    }
    // The game is closing: a notice left on the desktop would lead nowhere once the game has gone.
    for (int id : shown) {
        lock.unlock();
        withdraw(id);
        lock.lock();
    }
    shown.clear();
    finished = true;
    wake.notify_all();
}

// The calls out go without the lock, so the game never waits for the desktop.
void DesktopHost::Notices::withdrawRequested(std::unique_lock<std::mutex>& lock) {
    std::set<int> ids;
    ids.swap(withdrawRequests);
    for (int id : ids) {
        if (!shown.erase(id)) continue;
        lock.unlock();
        withdraw(id);
        lock.lock();
    }
}

void DesktopHost::Notices::postDue(std::unique_lock<std::mutex>& lock) {
    auto now = std::chrono::steady_clock::now();
    for (auto it = due.begin(); it != due.end() && !stop;) {
        if (it->second.at > now) {
            ++it;
            continue;
        }
        int id = it->first;
        Due d = std::move(it->second);
        it = due.erase(it);
        shown.insert(id);
        lock.unlock();
        post(id, d.message, d.look);
        lock.lock();
        it = due.upper_bound(id);  // the map may have changed while unlocked
    }
}

}  // namespace host
