// Loading the story as the game does (read the file, parse it into values, check it against
// everything the game looks up), beside the plist library parsing the same file alone.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <filesystem>

#include "bench/support/scratch_dir.hpp"
#include "bench/support/story_under_test.hpp"
#include "engine/file_utils.hpp"
#include "frame/common.hpp"
#include "state/story_data.hpp"

using bench::ScratchDir;
using bench::StoryUnderTest;

namespace {

// The check of the story file at start, then the read of every screen, through the one parse of
// the file that they share.
void storyLoad(benchmark::State& state) {
    StoryUnderTest::use();
    for (auto _ : state) {
        std::vector<std::string> problems = state::checkStoryFile();
        if (!problems.empty()) return state.SkipWithError(problems.front().c_str());
        benchmark::DoNotOptimize(Common::getSettings());
    }
    state.SetLabel(StoryUnderTest::label());
}
BENCHMARK(storyLoad)->Name("story_load")->UseRealTime()->Unit(benchmark::kMillisecond);

// The same with nothing to share yet, as at the start of a run: two copies of the story take
// turns, so every load finds a file other than the one read before it.
void storyLoadFirst(benchmark::State& state) {
    ScratchDir dir("story-first");
    std::string copies[2] = {dir.file("a.plist"), dir.file("b.plist")};
    for (const auto& c : copies) std::filesystem::copy_file(StoryUnderTest::path(), c);
    int turn = 0;
    for (auto _ : state) {
        eng::FileUtils::get().setOverride(state::kStoryFile, copies[turn++ % 2]);
        std::vector<std::string> problems = state::checkStoryFile();
        if (!problems.empty()) return state.SkipWithError(problems.front().c_str());
        benchmark::DoNotOptimize(Common::getSettings());
    }
    StoryUnderTest::use();
    state.SetLabel(StoryUnderTest::label());
}
BENCHMARK(storyLoadFirst)->Name("story_load_first")->UseRealTime()->Unit(benchmark::kMillisecond);

// With the options the game's reader passes.
void plistLibraryParse(benchmark::State& state) {
    const std::string& path = StoryUnderTest::path();
    for (auto _ : state) {
        pugi::xml_document doc;
        pugi::xml_parse_result parsed = doc.load_file(path.c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single);
        if (!parsed) return state.SkipWithError(parsed.description());
        benchmark::DoNotOptimize(doc);
    }
    state.SetLabel(StoryUnderTest::label());
}
BENCHMARK(plistLibraryParse)->Name("plist_library_parse")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
