// A program (the game, mostly) started as a child process by the tests, the benchmarks and the
// tools: its output in a file, extra environment, whatever the child must set up before it runs,
// waited for or ended by a signal. What it cost is read from the kernel: processor time from /proc
// while it runs, peak resident memory once it has ended.
#pragma once
#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace child {

struct Options {
    std::vector<std::string> args;  // args[0] is the program
    std::string output;             // standard output and error together go here; empty: ours
    std::vector<std::string> env;   // NAME=value, added to our own
    std::function<void()> inChild;  // runs in the child just before the program (limits, capabilities)
};

class Process {
public:
    explicit Process(const Options& options);
    Process(const std::vector<std::string>& args, const std::string& output) : Process(Options{args, output, {}, {}}) {}
    ~Process();  // ends the child when it still runs
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return mPid > 0; }
    bool running() const { return mPid > 0 && !mEnded; }

    int wait();          // the exit status; -1 when it did not exit by itself
    bool ended();        // without waiting: has it ended (then wait() returns at once)?
    void kill(int sig);  // sends the signal while it runs
    int stop();          // SIGTERM (the game takes it as the window being closed), then wait()
    int signal() const { return mSignal; }  // the signal that ended it, 0 when it exited

    // User and system time of all its threads so far, in seconds (/proc/PID/stat); -1 when unknown.
    double cpuSeconds() const;
    double peakResidentMiB() const { return mPeakMiB; }  // once it has ended

private:
    void reap(int status, const rusage& usage);

    pid_t mPid = -1;
    bool mEnded = false;
    int mStatus = -1;
    int mSignal = 0;
    double mPeakMiB = 0;
};

}  // namespace child
