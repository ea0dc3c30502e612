/*
 * Spawns a program with its output streams sent to one log file, then reaps it to learn its exit
 * code and peak memory. The destructor goes through stop(), and stop() through wait(), so a single
 * place collects the child and fills in the results. CPU time comes from /proc instead, so it must
 * be read before wait() has reaped the child.
 */
#include "bench/support/game_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace bench {

GameProcess::GameProcess(const std::vector<std::string>& args, const std::string& log) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Has to follow the open, since the actions run in the order added; descriptor 2 then shares
    // the log's file offset.
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0) mPid = pid;
    posix_spawn_file_actions_destroy(&files);
}

GameProcess::~GameProcess() {
    if (running()) stop();
}

int GameProcess::wait() {
    if (!running()) return mStatus;
    int status = 0;
    rusage usage{};
    // This child's own figures, not those of every child the benchmark has waited for.
    if (wait4(mPid, &status, 0, &usage) != mPid) return -1;
    mEnded = true;
    mPeakMiB = double(usage.ru_maxrss) / 1024.0;
    // A child killed by a signal has no exit code and gives -1.
    mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return mStatus;
}

int GameProcess::stop() {
    if (running()) kill(mPid, SIGTERM);
    return wait();
}

// Fields 14 and 15 of /proc/PID/stat, after the command name in parentheses (which may hold spaces).
double GameProcess::cpuSeconds() const {
    if (!running()) return -1;
    std::ifstream in("/proc/" + std::to_string(mPid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    auto close = line.rfind(')');
    if (close == std::string::npos) return -1;
    // Skips the parenthesis and the space, so the first field read is number 3. With 100 ticks a
    // second, 150 user and 50 system ticks give 2.0.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int n = 3; fields >> field; ++n) {
        if (n == 14) utime = std::stoll(field);
        if (n == 15) {
            stime = std::stoll(field);
            return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
        }
    }
    return -1;
}

}  // namespace bench
