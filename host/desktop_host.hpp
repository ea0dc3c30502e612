// The host of the game in a window. Every call is also recorded, as by the recording host.
//
//   share        the text goes to the clipboard; the share sheet "closes" at once with a note saying so
//   analytics    one JSON line per event in "analytics.jsonl" of the player's data folder
//   addresses    http and https addresses open in the system browser (xdg-open); any other scheme
//                is refused and logged. The store page is the store's web page for the package
//   API level    0: there is no phone platform under the window
//   notices      a local notice becomes a desktop notification once its delay has passed (the game
//                only asks for notices while it is away or its window is not in front, and
//                withdraws them all when it comes back), and a cancel withdraws it again, pending
//                or shown. Clicking one tells the game (Callbacks::noticeOpened, main thread)
//
// The delays are kept by one worker thread, which also makes every call into the desktop's
// notification service, so that service is only ever used from one thread. The destructor stops
// it and waits a moment for it: a worker still inside a call to a desktop that does not answer
// is left behind (it owns everything it uses), so closing the game never waits for the desktop.
// Notices not yet due are dropped, and those shown are withdrawn: a click on a notice of a game
// that has ended would do nothing.
#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "host/analytics_line.hpp"
#include "host/desktop_notices.hpp"
#include "host/recording_host.hpp"

namespace eng {
class MainQueue;
}

namespace host {

class DesktopHost : public RecordingHost {
public:
    using Post = std::function<void(int id, const std::string& message)>;
    using Withdraw = std::function<void(int id)>;
    using Clipboard = std::function<bool(const std::string& text)>;  // true once the text is there
    // Starts a program from its argument vector (argv[0] looked up on the PATH); true if it started.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
    // How the notice of a number looks (the follower's name and picture); asked on the main thread.
    using Looks = std::function<NoticeLook(int id)>;
    static constexpr auto kStopWait = std::chrono::milliseconds(200);  // for a worker inside a call

    // Notices go to the desktop's notification service; analytics into `dataDir` (none when empty).
    explicit DesktopHost(std::string dataDir = {});
    DesktopHost(Post post, Withdraw withdraw);  // notices go to these (called on the worker thread)
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    void setDataDir(std::string dir) { mDataDir = std::move(dir); }
    void setClipboard(Clipboard c) { mClipboard = std::move(c); }  // in place of the desktop's
    void setLauncher(Launcher l) { mLauncher = std::move(l); }     // in place of posix_spawn
    void setNoticeLooks(Looks l) { mLooks = std::move(l); }

    void showShareDialog(const std::string& text, const std::string& app, const std::string& image) override;
    void trackEvent(const std::string& category, const std::string& action, const std::string& label) override;
    void showLocalNotification(const std::string& message, int seconds, int id) override;
    void cancelLocalNotification(int id) override;
    void showOpenUrl(const std::string& url) override;
    void showStorePage(const std::string& packageName) override;
    int getApiLevel() override;

    // http:// or https:// (any case) with a host, and no space or control character anywhere.
    static bool isOpenable(const std::string& url);
    static std::string analyticsFileName() { return host::analyticsFileName(); }
    // The one line of "analytics.jsonl" for an event at `time` (whole seconds since the epoch).
    static std::string analyticsLine(long long time, const std::string& category, const std::string& action,
                                     const std::string& label);

private:
    void openAddress(const std::string& url);          // the browser, for an openable address
    bool spawn(const std::vector<std::string>& argv);  // the default launcher
    void reapChildren();                               // the browsers' launchers that have ended

    using TimePoint = std::chrono::steady_clock::time_point;
    using Show = std::function<void(int id, const std::string& message, const NoticeLook& look)>;
    struct Due {
        TimePoint at;
        std::string message;
        NoticeLook look;
    };
    // Everything the worker uses, shared with it, so that a worker left behind owns what it touches.
    struct Notices {
        Show post;
        Withdraw withdraw;
        std::mutex mutex;
        std::condition_variable wake;
        std::map<int, Due> due;          // waiting for their delay
        std::set<int> shown;             // posted and not withdrawn (worker's view)
        std::set<int> withdrawRequests;  // cancelled since the worker last looked
        bool stop = false;
        bool finished = false;           // the worker has returned
        void run();
        void postDue(std::unique_lock<std::mutex>& lock);
        void withdrawRequested(std::unique_lock<std::mutex>& lock);
    };
    void startWorker(Show post, Withdraw withdraw);
    // Any thread; `alive` is read on the main thread, where the queue runs.
    void noticeClicked(eng::MainQueue& queue, const std::shared_ptr<bool>& alive, int id);

    std::string mDataDir;
    Clipboard mClipboard;
    Launcher mLauncher;
    Looks mLooks;
    std::vector<pid_t> mChildren;  // started by spawn() and not yet reaped
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);  // false once the host is going
    std::shared_ptr<Notices> mNotices;
    std::shared_ptr<DesktopNotices> mDesktop;  // the desktop's service; none with notices of the caller's
    std::thread mWorker;
};

}  // namespace host
