// The game itself (build-bench/tmitter) as a child process, its output in a log file: started
// with the arguments given, waited for, or ended with SIGTERM (which the game takes as the window
// being closed). What it cost is read from the kernel: processor time from /proc while it runs,
// peak resident memory once it has ended.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace bench {

class GameProcess {
public:
    // args[0] is the program.
    GameProcess(const std::vector<std::string>& args, const std::string& log);
    ~GameProcess();  // ends the game when it still runs
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool started() const { return mPid > 0; }
    bool running() const { return mPid > 0 && !mEnded; }

    int wait();  // the exit status; -1 when it did not exit by itself
    int stop();  // SIGTERM, then wait()

    // User and system time of all its threads so far, in seconds (/proc/PID/stat); -1 when unknown.
    double cpuSeconds() const;
    double peakResidentMiB() const { return mPeakMiB; }  // once it has ended

private:
    pid_t mPid = -1;
    bool mEnded = false;
    int mStatus = -1;
    double mPeakMiB = 0;
};

}  // namespace bench
