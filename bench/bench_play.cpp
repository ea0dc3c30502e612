// Headless play as a player's machine would run it: the game itself (build-bench/tmitter) plays
// on the timeline with the feed running, once the tutorial is over. One hour of game time on the
// small fixture story, timed on the wall clock from the start of the process to its end; and two
// hours on the story under test (the shipped one), for the peak resident memory of the process.
// And the soak of the test command, longer: all seven followers answering every ten minutes, for
// processor time per game second and resident memory, the last hour against the first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/game_process.hpp"
#include "bench/support/scratch_dir.hpp"
#include "bench/support/story_under_test.hpp"
#include "engine/store.hpp"
#include "tests/support/soak_play.hpp"

using bench::GameProcess;
using bench::ScratchDir;

namespace {

constexpr int kFeedInterval = 30;  // game seconds between two posts

// What the end of the tutorial releases (followers 1 to 5, the mobs of follower 1), then the
// timeline for `seconds`.
std::string script(int seconds) {
    return "set bool show_opening true\n"
           "set bool tutorial_end true\n"
           "set bool follower_release1 true\n"
           "set bool follower_release2 true\n"
           "set bool follower_release3 true\n"
           "set bool follower_release4 true\n"
           "set bool follower_release5 true\n"
           "set bool mob_follower_release11 true\n"
           "set bool mob_follower_release12 true\n"
           "set bool mob_follower_release18 true\n"
           "wait 8\n"
           "expect-screen 6\n"
           "wait " + std::to_string(seconds) + "\n"
           "expect-screen 6\n";
}

int postsIn(const std::string& save) {
    auto store = eng::Store::open(save);
    return store ? store->getInt("time_line_index") : -1;
}

// Plays `seconds` of game time on `story` once per iteration: each iteration's wall-clock time,
// the posts the feed made and the process's peak resident memory.
void play(benchmark::State& state, const std::string& story, int seconds) {
    ScratchDir dir("play" + std::to_string(seconds));
    std::string lines = dir.file("play.tms"), log = dir.file("play.log");
    std::ofstream(lines) << script(seconds);
    int round = 0;
    double peak = 0;
    for (auto _ : state) {
        std::string data = dir.file("data" + std::to_string(round++));
        auto start = std::chrono::steady_clock::now();
        GameProcess game({TM_TMITTER, "--headless", "--data-dir", data, "--clock", "1767225600", "--seed", "7",
                          "--story", story, "--script", lines},
                         log);
        int status = game.wait();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (status != 0)
            return state.SkipWithError(("the game ended with status " + std::to_string(status) + ", see " + log).c_str());
        int posts = postsIn(data + "/save.db");
        state.counters["posts"] = posts;
        if (posts < seconds / kFeedInterval / 2) return state.SkipWithError("the feed did not run");  // some draws post nothing
        peak = std::max(peak, game.peakResidentMiB());
    }
    state.counters["peak_rss_MiB"] = peak;
}

void playHour(benchmark::State& state) { play(state, TM_FIXTURES "/story/mini.plist", 3600); }
BENCHMARK(playHour)->Name("play_hour")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void playTwoHours(benchmark::State& state) {
    state.SetLabel(bench::StoryUnderTest::label());
    play(state, bench::StoryUnderTest::path(), 7200);
}
BENCHMARK(playTwoHours)->Name("play_two_hours")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr int kSoakHours = 4;

std::string readAll(const std::string& file) {
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

// Each hour's figures from the game's "measure" lines: its processor time per game second (of its
// cheapest round, program and kernel together) and the resident memory at its end.
void soakFigures(benchmark::State& state, const std::vector<soak::Mark>& m) {
    state.counters["first_hour_cpu_seconds"] = soak::hourCost(m, 1) * 1e-6;
    state.counters["last_hour_cpu_seconds"] = soak::hourCost(m, kSoakHours) * 1e-6;
    state.counters["first_hour_rss_MiB"] = soak::hourEnd(m, 1).rssKib / 1024;
    state.counters["last_hour_rss_MiB"] = soak::hourEnd(m, kSoakHours).rssKib / 1024;
}

void soakPlay(benchmark::State& state) {
    ScratchDir dir("soak");
    std::string lines = dir.file("soak.tms"), log = dir.file("soak.log");
    std::ofstream(lines) << soak::script(kSoakHours);
    int round = 0;
    for (auto _ : state) {
        std::string data = dir.file("data" + std::to_string(round++));
        auto start = std::chrono::steady_clock::now();
        GameProcess game({TM_TMITTER, "--headless", "--data-dir", data, "--clock", std::to_string(soak::kStart),
                          "--seed", "3", "--story", TM_FIXTURES "/story/soak.plist", "--script", lines},
                         log);
        int status = game.wait();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (status != 0)
            return state.SkipWithError(("the game ended with status " + std::to_string(status) + ", see " + log).c_str());
        auto m = soak::marks(readAll(log));
        if (m.size() != size_t(kSoakHours * soak::kRoundsPerHour + 1))
            return state.SkipWithError(("a round of the soak was not measured, see " + log).c_str());
        soakFigures(state, m);
    }
}
BENCHMARK(soakPlay)->Name("soak_four_hours")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
