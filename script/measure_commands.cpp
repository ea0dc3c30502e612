#include "script/measure_commands.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "script/script_runner.hpp"
#include "engine/clock.hpp"
#include "services/platform.hpp"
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

}  // namespace

void addMeasureCommands(ScriptRunner& runner) { runner.addCommand("measure", measure); }

}  // namespace app
