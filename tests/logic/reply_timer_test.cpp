// Answer waits: the countdown of the tick with its worker hand-off, waits settled for time away,
// a replaced screen left alone, and the notices with their hour window in the story's zone.
#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/app_main.hpp"
#include "engine/sqlite_store.hpp"
#include "logic/reply_countdown.hpp"
#include "logic/reply_waits.hpp"
#include "state/story_data.hpp"
#include "support/feed_world.hpp"
#include "tools/child/child_process.hpp"

using namespace state;
using tmtest::kFrame;
using tmtest::kNewYear;

namespace {

// A screen that takes the answer itself, so the countdown is seen on its own.
class AnsweringScreen : public Common {
public:
    void deliverReplyTmeet(int follower) override {
        delivered.push_back(follower);
        appendReplyLine(*mStore, follower, newTmeetCode(eng::Clock::get(), follower, kClassThread, 0, 1));
        mStore->flush();
    }
    std::vector<int> delivered;
};

class ReplyTimers : public tmtest::FeedWorld {
protected:
    std::pair<eng::ScenePtr, std::shared_ptr<AnsweringScreen>> makeScreen() {
        auto scene = Common::createScene<AnsweringScreen>();
        return {scene, std::dynamic_pointer_cast<AnsweringScreen>(scene->getChildren().back())};
    }
    std::shared_ptr<AnsweringScreen> show() {
        auto [scene, screen] = makeScreen();
        eng::Director::get().runWithScene(scene);
        return screen;
    }
    // Frames until the screen has been handed an answer; how many it took (limit + 1: none came).
    int framesToAnswer(AnsweringScreen& screen, int limit) {
        for (int n = 1; n <= limit; ++n) {
            frames(1);
            if (!screen.delivered.empty()) return n;
        }
        return limit + 1;
    }
};

}  // namespace

TEST(ReplyWaits, OnlyAFollowerWhoseStoryRunsAndWhoOwesAnAnswerIsWaiting) {
    struct Row {
        const char* what;
        bool released, clearNow, fireNow, blocked;
        int lastClass;  // -1: empty thread
        bool waiting;
    };
    const Row rows[] = {
        {"the player's reply is last", true, false, false, false, kClassReply, true},
        {"a blocker still owes its answer", true, false, false, true, kClassReply, true},
        {"the follower's line is last", true, false, false, false, kClassThread, false},
        {"at its normal end", true, true, false, false, kClassReply, false},
        {"at its flaming end", true, false, true, false, kClassReply, false},
        {"not released", false, false, false, false, kClassReply, false},
        {"empty thread", true, false, false, false, -1, false},
    };
    for (const Row& row : rows) {
        TempStore s;
        set(*s, keys::followerRelease(3), row.released);
        set(*s, keys::followerClearNow(3), row.clearNow);
        set(*s, keys::followerFireNow(3), row.fireNow);
        set(*s, keys::followerBlock(3), row.blocked);
        if (row.lastClass >= 0) appendReplyLine(*s, 3, buildTmeetCode("01/01", 3, row.lastClass, 0, 0, 1, kNewYear));
        EXPECT_EQ(logic::isWaitReply(*s, 3), row.waiting) << row.what;
    }
}

TEST(ReplyWaits, TheNoticeHourIsTheHourOfTheDayInTheZone) {
    constexpr int kTokyo = 9 * 3600, kNewYork = -5 * 3600, kKathmandu = 5 * 3600 + 45 * 60;
    const std::tuple<int64_t, int, int> rows[] = {
        {0, kTokyo, 9}, {kNewYear, kTokyo, 9}, {kNewYear - 3600, kTokyo, 8}, {kNewYear - 3601, kTokyo, 7},
        {kNewYear + 13 * 3600 + 3599, kTokyo, 22}, {kNewYear + 14 * 3600 + 600, kTokyo, 23},
        {kNewYear, 0, 0}, {kNewYear, kNewYork, 19}, {0, kNewYork, 19}, {0, -30 * 60, 23}, {kNewYear + 15 * 60, kKathmandu, 6},
    };
    for (auto [epoch, zone, hour] : rows) EXPECT_EQ(logic::noticeHourAt(epoch, zone), hour) << epoch << " " << zone;
}

TEST(ReplyWaits, AStoryPinsItsNoticeZoneAsAnOffsetFromUtc) {
    const std::pair<const char*, std::optional<int>> rows[] = {
        {"+09:00", 9 * 3600}, {"-03:30", -(3 * 3600 + 30 * 60)}, {"+00:00", 0}, {"+14:00", 14 * 3600},
        {"+14:30", std::nullopt}, {"09:00", std::nullopt}, {"+9:00", std::nullopt}, {"+09:60", std::nullopt},
        {"+09:00 ", std::nullopt}, {"Asia/Tokyo", std::nullopt}, {"", std::nullopt},
    };
    for (auto [text, seconds] : rows) EXPECT_EQ(state::parseZoneOffset(text), seconds) << text;
}

// Follower f waiting (its thread ends with the player's reply) with `wait` seconds left.
static void waiting(eng::Store& s, int f, int wait) {
    set(s, keys::followerRelease(f), true);
    appendReplyLine(s, f, buildTmeetCode("01/01", f, kClassReply, 0, 0, 1, kNewYear));
    set(s, keys::replyTime(f), wait);
}

TEST(ReplyCountdown, TheTickCountsTheWaitsOfTheWaitingFollowersInOrder) {
    TempStore s;
    waiting(*s, 5, 3);
    waiting(*s, 2, -97);
    waiting(*s, 7, 1);
    set(*s, keys::followerClearNow(7), true);  // at its end: no longer waiting
    set(*s, keys::replyTime(4), 3);            // a stale wait of a follower who owes nothing
    using Wait = logic::ReplyCountdown::Wait;
    auto waits = logic::ReplyCountdown::waitsOf(*s);
    std::vector<std::pair<int, int>> got;
    for (const Wait& w : waits) got.push_back({w.follower, w.seconds});
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{2, -97}, {5, 3}}));
}

// The worker queues one step per wait, in order, before start returns; they run on the thread
// that drains the queue.
TEST(ReplyCountdown, TheWorkerQueuesEachWaitLessASecondBeforeItReturns) {
    using Wait = logic::ReplyCountdown::Wait;
    eng::MainQueue queue;
    std::vector<std::pair<int, int>> steps;
    std::thread::id ranOn;
    auto record = [&](const Wait& counted, int left) {
        steps.push_back({counted.follower, left});
        ranOn = std::this_thread::get_id();
    };
    logic::ReplyCountdown::start(queue, {}, record);
    EXPECT_EQ(queue.pending(), 0u) << "no waits, no worker";
    logic::ReplyCountdown::start(queue, {Wait{1, 3}, Wait{3, -97}, Wait{6, 1}}, record);
    EXPECT_EQ(queue.pending(), 3u);
    EXPECT_TRUE(steps.empty()) << "nothing runs before the queue is drained";
    queue.drain();
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 2}, {3, -98}, {6, 0}}));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// The step's part in the store: a wait left is stored and flushed, a wait run out is due and left
// as it was, and a wait that changed since the tick read it is left alone.
TEST(ReplyCountdown, TheStepStoresWhatIsLeftOfTheWaitTheTickRead) {
    using Outcome = logic::ReplyCountdown::Outcome;
    struct Row {
        const char* what;
        int stored;  // when the step runs
        int read;    // by the tick
        Outcome outcome;
        int after;
    };
    const Row rows[] = {
        {"3 read, 2 left", 3, 3, Outcome::Stored, 2},
        {"2 read, 1 left", 2, 2, Outcome::Stored, 1},
        {"1 read: due", 1, 1, Outcome::Due, 1},
        {"settled for time away: due", -97, -97, Outcome::Due, -97},
        {"settled after the tick read 3", -97, 3, Outcome::Changed, -97},
        {"a pick set 3 after the tick read 1", 3, 1, Outcome::Changed, 3},
    };
    for (const Row& row : rows) {
        TempStore s;
        set(*s, keys::replyTime(2), row.stored);
        s->flush();
        EXPECT_EQ(logic::ReplyCountdown::countDown(*s, {2, row.read}, row.read - 1), row.outcome) << row.what;
        EXPECT_EQ(get(*s, keys::replyTime(2)), row.after) << row.what;
        auto* save = dynamic_cast<eng::SqliteStore*>(&*s);
        ASSERT_TRUE(save);
        EXPECT_EQ(save->pendingCount(), 0u) << row.what;
    }
}

TEST_F(ReplyTimers, TheAnswerComesOnTheThirdTickAfterThePick) {
    auto screen = show();
    frames(30);  // half-way between two ticks
    pick(1, 3);
    pick(3, 3);
    std::vector<int> stored;
    int n = 0;
    while (screen->delivered.empty() && n < 4 * 60) {
        int before = replyTime(1);
        frames(1);
        ++n;
        if (replyTime(1) != before) stored.push_back(replyTime(1));
    }
    EXPECT_EQ(stored, (std::vector<int>{2, 1}));
    EXPECT_EQ(screen->delivered, (std::vector<int>{1, 3})) << "each in follower order, in the same tick";
    EXPECT_GT(n * kFrame, 2.0f);
    EXPECT_LT(n * kFrame, 3.0f);
    EXPECT_EQ(replyTime(1), 1) << "the delivery leaves the wait as it was";
    frames(3 * 60);
    EXPECT_EQ(screen->delivered.size(), 2u) << "answered: no longer waiting";
}

TEST_F(ReplyTimers, AnAnswerDueInTheBackgroundArrivesOnTheFirstTickBack) {
    auto screen = show();
    frames(30);
    pick(1, 3);
    AppMain::getInstance()->applicationDidEnterBackground();
    frames(5 * 60);
    EXPECT_TRUE(screen->delivered.empty()) << "the frame loop stands still in the background";
    EXPECT_EQ(replyTime(1), 3);
    eng::Clock::get().away(100);
    AppMain::getInstance()->applicationWillEnterForeground();
    EXPECT_EQ(replyTime(1), -97);
    EXPECT_EQ(framesToAnswer(*screen, 2 * 60), 31) << "half a second to the next tick, then the step";
    EXPECT_EQ(screen->delivered, std::vector<int>{1});
    EXPECT_FALSE(get(*store, keys::willEnterForeground)) << "the tick has taken the return";
}

TEST_F(ReplyTimers, AStepForAReplacedScreenLeavesItAlone) {
    auto old = show();
    pick(1, 1);  // the next tick's step delivers
    int n = 0;
    while (eng::Director::get().mainQueue().pending() == 0 && n++ < 2 * 60) frames(1);
    ASSERT_EQ(eng::Director::get().mainQueue().pending(), 1u) << "the tick has queued its step";
    auto [scene, next] = makeScreen();
    eng::Director::get().replaceScene(scene, eng::Transition::fade(1.0f));
    frames(1);  // the new screen comes in, then the step runs: the old one is on its way out
    EXPECT_TRUE(old->delivered.empty());
    EXPECT_TRUE(old->isRunning()) << "still on screen during the fade";
    EXPECT_EQ(replyTime(1), 1) << "the wait is left for the next screen";
    EXPECT_LE(framesToAnswer(*next, 2 * 60), 61);
    EXPECT_EQ(next->delivered, std::vector<int>{1});
    EXPECT_TRUE(old->delivered.empty());
}

// The phone may end the game at any moment after a step: what it stored is already a finished
// group of the save.
TEST_F(ReplyTimers, EveryStoredStepIsFlushed) {
    auto screen = show();
    pick(1, 3);
    auto* save = dynamic_cast<eng::SqliteStore*>(&*store);
    ASSERT_TRUE(save);
    for (int left : {2, 1}) {
        int n = 0;
        while (replyTime(1) != left && n++ < 2 * 60) frames(1);
        ASSERT_EQ(replyTime(1), left);
        EXPECT_EQ(save->pendingCount(), 0u) << "the step of " << left << " left its write unflushed";
    }
}

// A tick queues its step, the game leaves before the step has run and comes back 100 s later: the
// step was counted from the wait before the time away and must not put it back.
TEST_F(ReplyTimers, AStepQueuedJustBeforeLeavingKeepsTheTimeAway) {
    auto screen = show();
    pick(1, 3);
    int n = 0;
    while (eng::Director::get().mainQueue().pending() == 0 && n++ < 2 * 60) frames(1);
    ASSERT_EQ(eng::Director::get().mainQueue().pending(), 1u) << "the tick has queued its step";
    ASSERT_EQ(replyTime(1), 3);
    AppMain::getInstance()->applicationDidEnterBackground();
    eng::Clock::get().away(100);
    AppMain::getInstance()->applicationWillEnterForeground();
    EXPECT_EQ(replyTime(1), -97);
    frames(1);  // the step queued before leaving runs now
    EXPECT_EQ(eng::Director::get().mainQueue().pending(), 0u);
    EXPECT_EQ(replyTime(1), -97) << "the time away stays counted";
    EXPECT_TRUE(screen->delivered.empty()) << "the dropped step delivers nothing either";
    EXPECT_LE(framesToAnswer(*screen, 61), 61) << "the next tick delivers";
    EXPECT_EQ(screen->delivered, std::vector<int>{1});
}

TEST_F(ReplyTimers, NoticesGoOutOnlyForAnswersDueASecondAheadInTheDaytime) {
    struct Row {
        const char* what;
        int64_t now;
        int wait;
        bool noticeOn;
        int seconds;  // 0: no notice
    };
    const Row rows[] = {
        {"2 s left: a notice in 1 s", kNewYear, 2, true, 1},
        {"1 s left: none", kNewYear, 1, true, 0},
        {"already due: none", kNewYear, -97, true, 0},
        {"notices switched off", kNewYear, 3, false, 0},
        {"due at 08:00", kNewYear - 3600 - 2, 3, true, 2},
        {"due at 07:59:59", kNewYear - 3600 - 3, 3, true, 0},
        {"due at 22:59:59", kNewYear + 14 * 3600 - 1 - 2, 3, true, 2},
        {"due at 23:10", kNewYear + 14 * 3600 + 600 - 2, 3, true, 0},
    };
    for (const Row& row : rows) {
        TempStore s;
        Platform::get().store = &*s;
        host.clear();
        eng::Clock::get().useSimulated(row.now);
        set(*s, keys::noticeOn, row.noticeOn);
        set(*s, keys::tutorialEnd, true);
        set(*s, keys::followerRelease(1), true);
        appendReplyLine(*s, 1, code(1, kClassReply));
        set(*s, keys::replyTime(1), row.wait);
        AppMain::getInstance()->setLocalNotification();
        auto notice = host.pendingNotice(1);
        EXPECT_EQ(notice ? notice->seconds : 0, row.seconds) << row.what;
        if (notice) {
            EXPECT_EQ(notice->message, "@follower_1 answered you");
        }
    }
}

// A story that pins no zone takes the notice hours in the player's own: the device's zone.
class NoticeHours : public tmtest::FeedWorld {
protected:
    NoticeHours() : FeedWorld("mini.plist") {}
    // The seconds of the notice posted when the game leaves with 3 s to go, at `now` in `zone`; 0: none.
    int noticeAt(int64_t now, std::optional<int> zone) {
        eng::Clock::get().useSimulated(now);
        eng::Clock::get().useZone(zone);
        host.clear();
        pick(1, 3);
        AppMain::getInstance()->setLocalNotification();
        auto notice = host.pendingNotice(1);
        return notice ? notice->seconds : 0;
    }
};

TEST_F(NoticeHours, AreThoseOfThePlayersOwnZone) {
    constexpr int kBerlin = 3600, kNewYork = -5 * 3600, kTaipei = 8 * 3600, kHour = 3600;
    // Moments in UTC of the answer's due second, from 2026-01-01 00:00.
    const std::tuple<const char*, int64_t, int, bool> table[] = {
        {"15:00 in Berlin", 14 * kHour, kBerlin, true},
        {"04:00 in Berlin", 3 * kHour, kBerlin, false},
        {"09:00 in New York", 14 * kHour, kNewYork, true},
        {"23:00 in New York", 4 * kHour, kNewYork, false},
        {"22:30 in Taipei", 14 * kHour + 1800, kTaipei, true},
        {"23:00 in Taipei", 15 * kHour, kTaipei, false},
        {"08:00 in Taipei", 0, kTaipei, true},
        {"07:59:59 in Taipei", -1, kTaipei, false},
    };
    for (auto [what, dueUtc, zone, notice] : table)
        EXPECT_EQ(noticeAt(kNewYear + dueUtc - 2, zone), notice ? 2 : 0) << what;
}

TEST_F(ReplyTimers, AStorysPinnedZoneOutweighsThePlayersOwn) {
    eng::Clock::get().useZone(-5 * 3600);  // New York, where 23:10 in Tokyo is 09:10
    eng::Clock::get().useSimulated(kNewYear + 14 * 3600 + 600 - 2);
    pick(1, 3);
    AppMain::getInstance()->setLocalNotification();
    EXPECT_FALSE(host.pendingNotice(1)) << "the feed story keeps the notice hours of UTC+9";
}

TEST_F(ReplyTimers, EachWaitingFollowerHasItsOwnNoticeAndTheReturnWithdrawsAllSeven) {
    pick(1, 3);
    pick(3, 5);
    AppMain::getInstance()->applicationDidEnterBackground();
    EXPECT_EQ(host.callTexts(), (std::vector<std::string>{
                                    R"(showLocalNotification("@follower_1 answered you", 2, 1))",
                                    R"(showLocalNotification("@follower_3 answered you", 4, 3))",
                                }));
    host.clear();
    AppMain::getInstance()->applicationWillEnterForeground();
    std::vector<std::string> cancels;
    for (int f = 1; f <= 7; ++f) cancels.push_back("cancelLocalNotification(" + std::to_string(f) + ")");
    EXPECT_EQ(host.callTexts(), cancels);
}

// Quitting with an answer pending and starting again 100 s later: the closed time counts.
TEST(ReplyWaitsAcrossRuns, TheTimeTheGameWasClosedCountsAtTheNextStart) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tm-closed-XXXXXX").string();
    std::filesystem::path dir = mkdtemp(tmpl.data());
    auto play = [&](int64_t clock, const std::string& script) {
        std::ofstream(dir / "play.tms") << script;
        child::Process game({{TM_TMITTER, "--headless", "--seed", "3", "--clock", std::to_string(clock), "--story",
                              TM_FIXTURES "/story/feed.plist", "--data-dir", (dir / "data").string(), "--script",
                              (dir / "play.tms").string()},
                             (dir / "output.txt").string(),
                             {},
                             {}});
        int status = game.wait();
        std::stringstream out;
        out << std::ifstream(dir / "output.txt").rdbuf();
        EXPECT_EQ(status, 0) << out.str();
    };
    play(kNewYear, "set bool tutorial_end true\n"
                   "set bool follower_release1 true\n"
                   "set int reply_line_index1 2\n"
                   "set text reply_line1_0 01/0101020000011767225600\n"
                   "set text reply_line1_1 01/0101030000011767225600\n"
                   "set int reply_time1 3\n"
                   "expect background_time 0\n");
    play(kNewYear + 100, "expect background_time 1767225600\n"
                         "expect reply_time1 -97\n"
                         "expect will_enter_foreground true\n"
                         "wait 1.1\n"
                         "expect will_enter_foreground false\n");
    std::filesystem::remove_all(dir);
}
