// The soak: hours of game time at full speed, headless, with all seven followers waiting for an
// answer and answering every ten minutes, the feed posting every 30 seconds, and the player
// going to the talk list and back after each round of answers. Resident memory and processor
// time per game second (in the program and in the kernel on its behalf: the flushes' disk syncs)
// must stay flat from the first hour to the last, compared as ratios within the same run. The test command plays two hours (in the AddressSanitizer build too, where the
// leak check at exit must find nothing); tests/soak/run-long plays 48 (TM_SOAK_HOURS).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "state/tmeet_code.hpp"
#include "support/game_process.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kStart = 1767225600;  // the scripts' clock
constexpr int kFollowers = 7;
constexpr int kRoundsPerHour = 6;
constexpr int kWait = 595;  // each follower answers 595 ticks after the player's line
// Resident memory of the last hour against the first, and processor time per game second.
constexpr double kMemoryRatio = 1.10;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // the quarantine and shadow memory make resident size meaningless
// Its allocator runs the first hour on fresh memory, a quarter cheaper than every hour after,
// which are flat (five hours: 1109, 1361, 1364, 1385, 1399 µs per game second).
constexpr double kTickRatio = 1.5;
#else
constexpr bool kSanitized = false;
constexpr double kTickRatio = 1.25;
#endif

int soakHours() {
    const char* h = std::getenv("TM_SOAK_HOURS");
    int hours = h ? std::atoi(h) : 2;
    return hours >= 2 ? hours : 2;
}

std::string code(int follower, int classId, int64_t at) {
    return state::buildTmeetCode("01/01", follower, classId, 0, 0, 1, at);
}

// Each round every follower gets the player's line (the first choice of the looping story) and a
// wait; after ten minutes each has answered, and the player looks at the talk list and comes back.
// The player's line takes the place of the last round's, as after a restart of the thread, so
// every follower stays at its first stage and keeps posting to the timeline; the mobs are out too.
std::string soakScript(int hours) {
    std::ostringstream s;
    s << "set bool show_opening true\nset bool tutorial_end true\n";
    for (int f = 1; f <= kFollowers; ++f)
        s << "set bool follower_release" << f << " true\nset text reply_line" << f << "_0 " << code(f, 2, kStart)
          << "\n";
    for (int mob = 11; mob <= 19; ++mob) s << "set bool mob_follower_release" << mob << " true\n";
    s << "wait 9\nexpect-screen 6\nmeasure round0 time_line_index\n";
    for (int round = 0; round < hours * kRoundsPerHour; ++round) {
        int64_t now = kStart + 9 + round * 601;
        for (int f = 1; f <= kFollowers; ++f)
            s << "set text reply_line" << f << "_1 " << code(f, 3, now) << "\nset int reply_line_index" << f
              << " 2\nset int reply_time" << f << " " << kWait << "\n";
        s << "wait 600\n";
        for (int f = 1; f <= kFollowers; ++f) s << "expect reply_line_index" << f << " 3\n";
        s << "tap btnTalk\nwait 0.5\nexpect-screen 9\ntap btnTimeline\nwait 0.5\nexpect-screen 6\n";
        s << "measure round" << round + 1 << " time_line_index\n";
    }
    return s.str();
}

struct Mark {
    double clock = 0, rssKib = 0, userUs = 0, systemUs = 0, timeLine = 0;
    double cpuUs() const { return userUs + systemUs; }
};

// The "measure" lines of the output in order: the start, then one after each round.
std::vector<Mark> marks(const std::string& output) {
    std::vector<Mark> out;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("measure round", 0) != 0) continue;
        std::istringstream words(line.substr(8));
        std::string word;
        words >> word;  // the label
        Mark m;
        while (words >> word) {
            size_t eq = word.find('=');
            if (eq == std::string::npos) continue;
            double v = std::atof(word.c_str() + eq + 1);
            std::string key = word.substr(0, eq);
            if (key == "clock") m.clock = v;
            if (key == "rss_kib") m.rssKib = v;
            if (key == "user_us") m.userUs = v;
            if (key == "system_us") m.systemUs = v;
            if (key == "time_line_index") m.timeLine = v;
        }
        out.push_back(m);
    }
    return out;
}

// The processor time per game second of an hour: that of its cheapest round. A busy machine only
// ever makes a round dearer (other programs on the same cores, a slower clock), so the cheapest
// round is the one it disturbed least. (The kernel splits the time between program and kernel by
// sampling, so only their sum is exact enough to compare.)
double hourCost(const std::vector<Mark>& m, int hour) {
    double cheapest = 1e300;
    for (int r = (hour - 1) * kRoundsPerHour + 1; r <= hour * kRoundsPerHour; ++r)
        cheapest = std::min(cheapest, (m[r].cpuUs() - m[r - 1].cpuUs()) / (m[r].clock - m[r - 1].clock));
    return cheapest;
}

// The share of an hour's processor time spent in the kernel.
double kernelShare(const std::vector<Mark>& m, int hour) {
    const Mark &from = m[(hour - 1) * kRoundsPerHour], &to = m[hour * kRoundsPerHour];
    return (to.systemUs - from.systemUs) / (to.cpuUs() - from.cpuUs());
}

std::string tail(const std::string& s) { return s.size() > 4000 ? s.substr(s.size() - 4000) : s; }

}  // namespace

TEST(Soak, MemoryAndTickTimeStayFlatFromTheFirstHourToTheLast) {
    const int hours = soakHours();
    std::string tmpl = (fs::temp_directory_path() / "tm-soak-XXXXXX").string();
    fs::path work = mkdtemp(tmpl.data());
    tmtest::GameProcess p;
    p.args = {"--story", std::string(TM_FIXTURES) + "/story/soak.plist"};
    tmtest::GameEnd end = tmtest::runGame(work / "data", soakScript(hours), p);

    ASSERT_EQ(end.status, 0) << "every follower answered every round, and nothing leaked at exit\n" << tail(end.output);
    EXPECT_EQ(end.output.find("LeakSanitizer"), std::string::npos) << tail(end.output);
    auto m = marks(end.output);
    ASSERT_EQ(m.size(), size_t(hours * kRoundsPerHour + 1)) << tail(end.output);
    auto hourEnd = [&](int h) -> const Mark& { return m[h * kRoundsPerHour]; };

    // Each hour the answers bring their two special tmeets each, and the feed draws 120 times (a
    // draw of a follower with nothing to post posts nothing).
    const int specials = kRoundsPerHour * kFollowers * 2;
    for (int h = 1; h <= hours; ++h)
        EXPECT_GE(hourEnd(h).timeLine - hourEnd(h - 1).timeLine, specials + 100) << "hour " << h;

    double firstTick = hourCost(m, 1), lastTick = hourCost(m, hours);
    double memory = hourEnd(hours).rssKib / hourEnd(1).rssKib;
    std::printf("soak: %d hours; processor time per game second %.0f µs in the first hour, %.0f µs in the last "
                "(ratio %.3f; %.0f %% and %.0f %% of it in the kernel); resident %.1f MiB after the first hour, "
                "%.1f MiB after the last (ratio %.3f); %.0f timeline posts in the first hour, %.0f in the last\n",
                hours, firstTick, lastTick, lastTick / firstTick, 100 * kernelShare(m, 1), 100 * kernelShare(m, hours),
                hourEnd(1).rssKib / 1024, hourEnd(hours).rssKib / 1024, memory,
                hourEnd(1).timeLine - hourEnd(0).timeLine, hourEnd(hours).timeLine - hourEnd(hours - 1).timeLine);
    if (hours > 2) {  // the long form shows its way there
        for (int h = 1; h <= hours; ++h)
            std::printf("soak hour %d: %.0f µs per game second; resident %.1f MiB; %.0f timeline posts\n", h,
                        hourCost(m, h), hourEnd(h).rssKib / 1024, hourEnd(h).timeLine - hourEnd(h - 1).timeLine);
    }
    EXPECT_LE(lastTick / firstTick, kTickRatio);
    if (!kSanitized) {
        EXPECT_LE(memory, kMemoryRatio);
    }
    fs::remove_all(work);
}
