// The soak's play, shared by its test (tests/soak_test.cpp: every follower answers every round and
// nothing leaks) and its benchmark (bench/bench_play.cpp: memory and processor time stay flat):
// the script, and the "measure" lines it prints read back. Story: tests/fixtures/story/soak.plist,
// whose answers lead back to the first choices.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "state/tmeet_code.hpp"

namespace soak {

constexpr int64_t kStart = 1767225600;  // the scripts' clock
constexpr int kFollowers = 7;
constexpr int kRoundsPerHour = 6;
constexpr int kWait = 595;  // each follower answers 595 ticks after the player's line

inline std::string code(int follower, int classId, int64_t at) {
    return state::buildTmeetCode("01/01", follower, classId, 0, 0, 1, at);
}

// Each round every follower gets the player's line (the first choice of the looping story) and a
// wait; after ten minutes each has answered, and the player looks at the talk list and comes back.
// The player's line takes the place of the last round's, as after a restart of the thread, so
// every follower stays at its first stage and keeps posting to the timeline; the mobs are out too.
inline std::string script(int hours) {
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

inline Mark mark(const std::string& line) {
    std::istringstream words(line.substr(8));  // after "measure "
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
    return m;
}

// The "measure" lines of the output in order: the start, then one after each round.
inline std::vector<Mark> marks(const std::string& output) {
    std::vector<Mark> out;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("measure round", 0) == 0) out.push_back(mark(line));
    return out;
}

// The mark after the last round of hour `hour` (hour 0: the start).
inline const Mark& hourEnd(const std::vector<Mark>& m, int hour) { return m[size_t(hour * kRoundsPerHour)]; }

// The processor time per game second of an hour, in µs: that of its cheapest round. A busy
// machine only ever makes a round dearer (other programs on the same cores, a slower clock), so
// the cheapest round is the one it disturbed least. (The kernel splits the time between program
// and kernel by sampling, so only their sum is exact enough to compare.)
inline double hourCost(const std::vector<Mark>& m, int hour) {
    double cheapest = 1e300;
    for (int r = (hour - 1) * kRoundsPerHour + 1; r <= hour * kRoundsPerHour; ++r)
        cheapest = std::min(cheapest, (m[r].cpuUs() - m[r - 1].cpuUs()) / (m[r].clock - m[r - 1].clock));
    return cheapest;
}

// The share of an hour's processor time spent in the kernel.
inline double kernelShare(const std::vector<Mark>& m, int hour) {
    const Mark &from = hourEnd(m, hour - 1), &to = hourEnd(m, hour);
    return (to.systemUs - from.systemUs) / (to.cpuUs() - from.cpuUs());
}

}  // namespace soak
