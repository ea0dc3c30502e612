// The host seam: the recording host writes down every call; the desktop host posts a notice once
// its delay has passed, withdraws it on cancel, and stops cleanly with notices still pending.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "host/desktop_host.hpp"
#include "host/recording_host.hpp"

TEST(RecordingHost, WritesDownEveryCallInOrder) {
    host::RecordingHost h;
    h.apiLevel = 30;
    h.showShareDialog("Playing \"Tmitter\"", "line.android", "shareimg.jpg");
    h.trackEvent("ユーザ情報", "プレイ状況", "フォロワー01:リプライ02");
    h.showLocalNotification("@follower_1 answered you", 2, 1);
    h.showLocalNotification("@follower_3 answered you", 4, 3);
    h.cancelLocalNotification(1);
    h.showOpenUrl("https://example.com/game");
    h.showStorePage("com.example.tmitter");
    EXPECT_EQ(h.getApiLevel(), 30);
    EXPECT_FALSE(h.canShowVideo());
    h.showVideo();
    EXPECT_EQ(h.callTexts(), (std::vector<std::string>{
                                 R"(showShareDialog("Playing \"Tmitter\"", "line.android", "shareimg.jpg"))",
                                 R"(trackEvent("ユーザ情報", "プレイ状況", "フォロワー01:リプライ02"))",
                                 R"(showLocalNotification("@follower_1 answered you", 2, 1))",
                                 R"(showLocalNotification("@follower_3 answered you", 4, 3))",
                                 "cancelLocalNotification(1)",
                                 R"(showOpenUrl("https://example.com/game"))",
                                 R"(showStorePage("com.example.tmitter"))",
                                 "getApiLevel()",
                                 "canShowVideo()",
                                 "showVideo()",
                             }));
    EXPECT_FALSE(h.pendingNotice(1));
    ASSERT_TRUE(h.pendingNotice(3));
    EXPECT_EQ(h.pendingNotice(3)->seconds, 4);
}

namespace {

// What the desktop host did with its notices, as seen from its worker thread.
struct Desktop {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;

    void add(std::string e) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(std::move(e));
        }
        changed.notify_all();
    }
    // Waits (without judging how long it took) until `count` events have happened.
    std::vector<std::string> await(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return events.size() >= count; });
        return events;
    }
};

}  // namespace

TEST(DesktopHost, PostsWhenDueWithdrawsOnCancelAndStopsWithNoticesPending) {
    Desktop desktop;
    {
        host::DesktopHost h([&](int id, const std::string& m) { desktop.add("post " + std::to_string(id) + " " + m); },
                            [&](int id) { desktop.add("withdraw " + std::to_string(id)); });
        h.showLocalNotification("never", 3600, 2);
        h.cancelLocalNotification(2);  // pending: dropped, nothing to withdraw
        h.showLocalNotification("at once", 0, 1);
        EXPECT_EQ(desktop.await(1), std::vector<std::string>{"post 1 at once"});
        h.cancelLocalNotification(1);
        EXPECT_EQ(desktop.await(2), (std::vector<std::string>{"post 1 at once", "withdraw 1"}));
        h.showLocalNotification("an hour from now", 3600, 3);
        EXPECT_EQ(h.callTexts().size(), 5u) << "the desktop host records its calls too";
    }  // the host stops with notice 3 still waiting
    EXPECT_EQ(desktop.events.size(), 2u);
}
