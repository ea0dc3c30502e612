// Runs the game headless as a child process on a data folder the test keeps between runs, with
// extra environment, a limit on file sizes, file modes that bind it, or a SIGKILL after a delay.
#pragma once
#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tmtest {

struct GameProcess {
    std::vector<std::string> env;                      // NAME=value, added to the test's own
    std::optional<std::chrono::microseconds> killAfter;  // SIGKILL this long after the start
    std::function<bool()> killWhen;  // polled while the game runs: killAfter counts from when it holds
    rlim_t fileSizeLimit = RLIM_INFINITY;              // no file may grow past it (a full disk)
    std::vector<std::string> args = {"--story", std::string(TM_FIXTURES) + "/story/mini.plist"};
    uint32_t seed = 3;
    bool obeyPermissions = false;  // the game may not write where the modes forbid it, even as root
};

struct GameEnd {
    int status = -1;  // exit status, -1 when it did not exit
    int signal = 0;   // the signal that ended it, 0 when it exited
    std::string output;
};

// The test's own environment with `extra` (NAME=value) laid over it, ready for execve: built
// before the fork, since a child of a process with threads may not allocate.
inline std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e, name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& x : extra) replaced = replaced || x.substr(0, x.find('=')) == name;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

inline std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& t : texts) pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Plays `script` on the store in `dataDir`; the script and the output are kept beside it.
inline GameEnd runGame(const std::filesystem::path& dataDir, const std::string& script, const GameProcess& p = {}) {
    std::filesystem::path work = dataDir.parent_path();
    std::filesystem::path scriptFile = work / "play.tms", outFile = work / "output.txt";
    std::ofstream(scriptFile) << script;
    std::vector<std::string> args = {TM_TMITTER, "--headless", "--clock", "1767225600", "--seed",
                                     std::to_string(p.seed), "--data-dir", dataDir.string(), "--script",
                                     scriptFile.string()};
    args.insert(args.end(), p.args.begin(), p.args.end());
    std::vector<std::string> env = environmentWith(p.env);
    std::vector<char*> argv = pointersTo(args), envp = pointersTo(env);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        rlimit limit{p.fileSizeLimit, p.fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the game
        if (p.obeyPermissions)  // root keeps these through exec unless they leave the bounding set
            for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int raw = 0;
    bool ended = false;
    while (p.killWhen && !p.killWhen() && !ended) {
        ended = waitpid(pid, &raw, WNOHANG) == pid;
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    if (p.killAfter && !ended) {
        std::this_thread::sleep_for(*p.killAfter);
        kill(pid, SIGKILL);
    }
    if (!ended) waitpid(pid, &raw, 0);
    GameEnd end;
    if (WIFEXITED(raw)) end.status = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) end.signal = WTERMSIG(raw);
    std::stringstream text;
    text << std::ifstream(outFile).rdbuf();
    end.output = text.str();
    return end;
}

}  // namespace tmtest
