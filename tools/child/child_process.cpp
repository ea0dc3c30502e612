#include "tools/child/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace child {

namespace {

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& t : texts) pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Our environment with `extra` (NAME=value) laid over it.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e, name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const auto& x : extra) replaced = replaced || x.compare(0, name.size(), name) == 0;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// In the child, between fork and exec: only what is safe in the child of a process with threads
// (no allocation), then the program or exit 127.
[[noreturn]] void becomeProgram(const Options& o, char* const* argv, char* const* envp) {
    if (!o.output.empty()) {
        int out = open(o.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
    }
    if (o.inChild) o.inChild();
    execve(argv[0], argv, envp);
    _exit(127);
}

}  // namespace

Process::Process(const Options& options) {
    if (options.args.empty()) return;
    std::vector<std::string> args = options.args, env = environmentWith(options.env);
    std::vector<char*> argv = pointersTo(args), envp = pointersTo(env);
    pid_t pid = fork();
    if (pid == 0) becomeProgram(options, argv.data(), envp.data());
    if (pid > 0) mPid = pid;
}

Process::~Process() {
    if (running()) stop();
}

void Process::reap(int status, const rusage& usage) {
    mEnded = true;
    mPeakMiB = double(usage.ru_maxrss) / 1024.0;
    mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    mSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

int Process::wait() {
    if (!running()) return mStatus;
    int status = 0;
    rusage usage{};
    // This child's own figures, not those of every child we have waited for.
    if (wait4(mPid, &status, 0, &usage) != mPid) return -1;
    reap(status, usage);
    return mStatus;
}

bool Process::ended() {
    if (!running()) return true;
    int status = 0;
    rusage usage{};
    if (wait4(mPid, &status, WNOHANG, &usage) == mPid) reap(status, usage);
    return mEnded;
}

void Process::kill(int sig) {
    if (running()) ::kill(mPid, sig);
}

int Process::stop() {
    kill(SIGTERM);
    return wait();
}

// Fields 14 and 15 of /proc/PID/stat, after the command name in parentheses (which may hold spaces).
double Process::cpuSeconds() const {
    if (!running()) return -1;
    std::ifstream in("/proc/" + std::to_string(mPid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    auto close = line.rfind(')');
    if (close == std::string::npos) return -1;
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

}  // namespace child
