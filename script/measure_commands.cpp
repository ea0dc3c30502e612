#include "script/measure_commands.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "script/script_runner.hpp"
#include "engine/clock.hpp"
#include "engine/director.hpp"
#include "frame/common.hpp"
#include "logic/reply_waits.hpp"
#include "services/platform.hpp"
#include "services/shown_screen.hpp"
#include "state/key_lookup.hpp"

namespace app {

namespace {

// The process's resident memory in KiB, from /proc/self/statm (its second field, in pages).
long residentKib() {
    long size = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    if (!(statm >> size >> resident)) return -1;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long long microseconds(const timeval& t) { return (long long)t.tv_sec * 1000000 + t.tv_usec; }

// One line on standard output, the processor times of every thread of the process (the countdown
// workers included), in the program itself and in the kernel on its behalf (the disk syncs):
//   measure LABEL clock=<game second> rss_kib=<resident KiB> user_us=<µs> system_us=<µs> KEY=<value>...
LineResult measure(const ScriptLine& l, std::string& m) {
    if (l.words.empty()) {
        m = "usage: measure LABEL [KEY...]";
        return LineResult::Error;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::string line = "measure " + l.words[0] + " clock=" + std::to_string(eng::Clock::get().now()) +
                       " rss_kib=" + std::to_string(residentKib()) + " user_us=" +
                       std::to_string(microseconds(usage.ru_utime)) + " system_us=" +
                       std::to_string(microseconds(usage.ru_stime));
    eng::Store* store = Platform::get().store;
    for (size_t i = 1; i < l.words.size(); ++i) {
        auto value = store ? state::describeKey(*store, l.words[i]) : std::nullopt;
        line += " " + l.words[i] + "=" + value.value_or("?");
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return LineResult::Ok;
}

// The once-per-second tick of the running screen (Common::secCountDown), N times in a row, each
// until what it hands back through the main-thread queue has run, as one frame runs them; the
// save's writes after each are left out of the time, as the second between two ticks gives them:
//   time-ticks ticks=N waiting=<followers owed an answer> us_per_tick=<µs>
LineResult timeTicks(const ScriptLine& l, std::string& m) {
    long ticks = l.words.size() == 1 ? std::atol(l.words[0].c_str()) : 0;
    auto screen = std::dynamic_pointer_cast<Common>(ShownScreen::current());
    eng::Store* store = Platform::get().store;
    if (ticks <= 0 || !screen || !store) {
        m = ticks <= 0 ? "usage: time-ticks N (N > 0)" : "no game screen is running";
        return LineResult::Error;
    }
    int waiting = 0;
    for (int f = 1; f <= logic::kStoryFollowers; ++f) waiting += screen->isWaitReply(f);
    eng::MainQueue& queue = eng::Director::get().mainQueue();
    std::chrono::steady_clock::duration spent{};
    for (long i = 0; i < ticks; ++i) {
        auto start = std::chrono::steady_clock::now();
        screen->secCountDown(1.0f);
        queue.drain();
        spent += std::chrono::steady_clock::now() - start;
        store->sync();
    }
    double us = std::chrono::duration<double, std::micro>(spent).count() / double(ticks);
    std::printf("time-ticks ticks=%ld waiting=%d us_per_tick=%.2f\n", ticks, waiting, us);
    std::fflush(stdout);
    return LineResult::Ok;
}

}  // namespace

void addMeasureCommands(ScriptRunner& runner) {
    runner.addCommand("measure", measure);
    runner.addCommand("time-ticks", timeTicks);
}

}  // namespace app
