// The desktop's notification service (org.freedesktop.Notifications on the session bus), one
// notification per notice number. A notice carries the follower's name as its title, a picture,
// the game's menu entry (so the desktop knows whose it is), a default action and the resident
// hint with no timeout: the server keeps it until the game withdraws it or the player clicks.
//
// Every call to the server is bounded (a server that takes the call and never answers costs a
// couple of seconds, not D-Bus's 25). Clicks arrive on a thread of this object's own, which only
// ever waits for the bus, never for a call of ours.
#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct _GDBusConnection;
struct _GMainContext;

namespace host {

struct NoticeLook {
    std::string title;  // the follower's name; empty: the game's name
    std::string image;  // absolute path of a picture; empty: the game's icon alone
};

class DesktopNotices {
public:
    static constexpr int kCallTimeoutMs = 2000;
    static constexpr const char* kAppName = "Tmitter";
    static constexpr const char* kAppId = "com.example.tmitter";  // the menu entry's and the icon's name

    // `clicked` gets the notice number when the player clicks one (on the click thread).
    explicit DesktopNotices(std::function<void(int id)> clicked);
    ~DesktopNotices();
    DesktopNotices(const DesktopNotices&) = delete;
    DesktopNotices& operator=(const DesktopNotices&) = delete;

    void forgetClicks();  // no more calls of `clicked`, from any thread
    void post(int id, const std::string& message, const NoticeLook& look);
    void withdraw(int id);

    // A signal of the server ("ActionInvoked", "NotificationClosed"), on the click thread.
    void onSignal(const std::string& name, unsigned serverId, const std::string& action);

private:
    bool connect();

    std::function<void(int)> mClicked;
    _GDBusConnection* mBus = nullptr;
    bool mFailed = false;
    _GMainContext* mContext = nullptr;
    std::atomic<bool> mStop = false;
    unsigned mSubscription = 0;
    std::thread mSignals;
    std::mutex mMutex;                // mShown and mClicked are also used by the click thread
    std::map<int, unsigned> mShown;   // notice number → the server's id
};

}  // namespace host
