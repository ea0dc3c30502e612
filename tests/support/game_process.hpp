// Runs the game headless as a child process on a data folder the test keeps between runs, with
// extra environment, a limit on file sizes, file modes that bind it, or a SIGKILL after a delay.
#pragma once
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/child/child_process.hpp"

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

// Plays `script` on the store in `dataDir`; the script and the output are kept beside it.
inline GameEnd runGame(const std::filesystem::path& dataDir, const std::string& script, const GameProcess& p = {}) {
    std::filesystem::path work = dataDir.parent_path();
    std::filesystem::path scriptFile = work / "play.tms", outFile = work / "output.txt";
    std::ofstream(scriptFile) << script;
    std::vector<std::string> args = {TM_TMITTER, "--headless", "--clock", "1767225600", "--seed",
                                     std::to_string(p.seed), "--data-dir", dataDir.string(), "--script",
                                     scriptFile.string()};
    args.insert(args.end(), p.args.begin(), p.args.end());
    child::Process game({args, outFile.string(), p.env, [&p] {
                             rlimit limit{p.fileSizeLimit, p.fileSizeLimit};
                             setrlimit(RLIMIT_FSIZE, &limit);
                             signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the game
                             if (p.obeyPermissions)  // root keeps these through exec unless they leave the bounding set
                                 for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
                                     prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
                         }});
    while (p.killWhen && !p.killWhen() && !game.ended())
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    if (p.killAfter && !game.ended()) {
        std::this_thread::sleep_for(*p.killAfter);
        game.kill(SIGKILL);
    }
    GameEnd end;
    end.status = game.wait();
    end.signal = game.signal();
    std::stringstream text;
    text << std::ifstream(outFile).rdbuf();
    end.output = text.str();
    return end;
}

}  // namespace tmtest
