// The host of the game in a window: a local notice becomes a desktop notification once its delay
// has passed (the game only asks for notices while it is in the background, and withdraws them all
// when it comes back), and a cancel withdraws it again, pending or shown. Every call is also
// recorded, as by the recording host; the other services are recorded only.
//
// The delays are kept by one worker thread, which also makes every call into the desktop's
// notification service, so that service is only ever used from one thread. The destructor stops
// and joins it: nothing is left running at shutdown, and notices not yet due are dropped.
#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "host/recording_host.hpp"

namespace host {

class DesktopHost : public RecordingHost {
public:
    using Post = std::function<void(int id, const std::string& message)>;
    using Withdraw = std::function<void(int id)>;

    DesktopHost();  // notices go to the desktop's notification service
    DesktopHost(Post post, Withdraw withdraw);  // notices go to these (called on the worker thread)
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    void showLocalNotification(const std::string& message, int seconds, int id) override;
    void cancelLocalNotification(int id) override;

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Due {
        TimePoint at;
        std::string message;
    };
    void run();
    void postDue(std::unique_lock<std::mutex>& lock);
    void withdrawRequested(std::unique_lock<std::mutex>& lock);

    Post mPost;
    Withdraw mWithdraw;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::map<int, Due> mDue;          // waiting for their delay
    std::set<int> mShown;             // posted and not withdrawn (worker's view)
    std::set<int> mWithdrawRequests;  // cancelled since the worker last looked
    bool mStop = false;
    std::thread mWorker;              // last: starts once everything above exists
};

}  // namespace host
