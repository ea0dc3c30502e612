// Headless play as a player's machine would run it: the game itself (build-bench/tmitter) plays
// one hour of game time on the timeline with the feed running, once the tutorial is over, and the
// wall clock it takes is measured from the start of the process to its end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/scratch_dir.hpp"
#include "engine/store.hpp"

extern char** environ;

using bench::ScratchDir;

namespace {

constexpr int kPlaySeconds = 3600;
constexpr int kLeastPosts = kPlaySeconds / 30 / 2;  // a post every 30 s, some draws post nothing

// What the end of the tutorial releases (followers 1 to 5, the mobs of follower 1), then the
// timeline for an hour.
const char* const kScript = R"(set bool show_opening true
set bool tutorial_end true
set bool follower_release1 true
set bool follower_release2 true
set bool follower_release3 true
set bool follower_release4 true
set bool follower_release5 true
set bool mob_follower_release11 true
set bool mob_follower_release12 true
set bool mob_follower_release18 true
wait 8
expect-screen 6
wait 3600
expect-screen 6
)";

// Runs the game to its end with its output in `log`; the exit status, -1 when it did not exit.
int play(const std::vector<std::string>& args, const std::string& log) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int postsIn(const std::string& save) {
    auto store = eng::Store::open(save);
    return store ? store->getInt("time_line_index") : -1;
}

void playHour(benchmark::State& state) {
    ScratchDir dir("play");
    std::string script = dir.file("hour.tms");
    std::ofstream(script) << kScript;
    int round = 0;
    for (auto _ : state) {
        std::string data = dir.file("data" + std::to_string(round++));
        std::vector<std::string> args = {TM_TMITTER, "--headless", "--data-dir", data, "--clock", "1767225600",
                                         "--seed", "7", "--story", TM_FIXTURES "/story/mini.plist", "--script", script};
        auto start = std::chrono::steady_clock::now();
        int status = play(args, dir.file("play.log"));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (status != 0) return state.SkipWithError(("the game ended with status " + std::to_string(status) +
                                                     ", see " + dir.file("play.log")).c_str());
        int posts = postsIn(data + "/save.db");
        state.counters["posts"] = posts;
        if (posts < kLeastPosts) return state.SkipWithError("the feed did not run");
    }
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(playHour)->Name("play_hour")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
