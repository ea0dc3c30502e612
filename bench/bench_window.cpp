// The window at rest on the timeline: the game itself (build-bench/tmitter) in a real window, on
// a save past the tutorial whose timeline the feed has filled for half an hour (played headless
// first), with nothing moving. Once the game has come to the timeline and settled, the processor
// time of the whole process (every thread, from /proc/PID/stat) is taken over ten seconds of the
// wall clock. It needs a display: bench/run starts one with xvfb-run when there is none.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "bench/support/game_process.hpp"
#include "bench/support/scratch_dir.hpp"
#include "bench/support/story_under_test.hpp"

using bench::GameProcess;
using namespace std::chrono_literals;

namespace {

constexpr auto kMeasured = 10s;
constexpr auto kSettle = 3s;          // after the timeline comes: its transition, the music starting
constexpr auto kLongestStart = 60s;   // splash and loading take a few seconds
constexpr int kFillSeconds = 1808;    // the fill script's game time
const char* const kOnTimeline = "-> 6";  // the log line of the move to the timeline

// After the tutorial, half an hour of the feed on the timeline.
const char* const kFill = R"(set bool show_opening true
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
wait 1800
expect-screen 6
)";

bool logSays(const std::string& log, const char* text) {
    std::ifstream in(log);
    std::stringstream all;
    all << in.rdbuf();
    return all.str().find(text) != std::string::npos;
}

bool reachesTimeline(const GameProcess& game, const std::string& log) {
    auto deadline = std::chrono::steady_clock::now() + kLongestStart;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!game.running()) return false;
        if (logSays(log, kOnTimeline)) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

void windowAtRest(benchmark::State& state) {
    state.SetLabel(bench::StoryUnderTest::label());
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        return state.SkipWithError("no display to open a window on (bench/run starts xvfb-run when it is installed)");
    bench::ScratchDir dir("window");
    std::string data = dir.file("data"), fill = dir.file("fill.tms"), log = dir.file("window.log");
    std::ofstream(fill) << kFill;
    const std::string story = bench::StoryUnderTest::path();
    // Played so that it ends about now: the window then runs on the wall clock where it left off.
    auto now = std::chrono::system_clock::now().time_since_epoch();
    std::string from = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count() - kFillSeconds);
    GameProcess filling({TM_TMITTER, "--headless", "--data-dir", data, "--clock", from, "--story", story, "--script", fill},
                        dir.file("fill.log"));
    if (filling.wait() != 0) return state.SkipWithError(("filling the timeline failed, see " + dir.file("fill.log")).c_str());
    for (auto _ : state) {
        GameProcess game({TM_TMITTER, "--data-dir", data, "--story", story}, log);
        if (!reachesTimeline(game, log))
            return state.SkipWithError(("the window did not come to the timeline, see " + log).c_str());
        std::this_thread::sleep_for(kSettle);
        double cpu0 = game.cpuSeconds();
        auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kMeasured);
        double cpu1 = game.cpuSeconds();
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(wall);
        if (cpu0 < 0 || cpu1 < 0) return state.SkipWithError("the game's /proc entry could not be read");
        state.counters["cpu_seconds"] = cpu1 - cpu0;
        state.counters["wall_seconds"] = wall;
        if (game.stop() != 0) return state.SkipWithError(("the window did not close cleanly, see " + log).c_str());
    }
}
// One run: it takes a quarter of a minute of the wall clock whatever the machine.
BENCHMARK(windowAtRest)->Name("window_rest")->UseManualTime()->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
