// Loading the story as the game does once at start (read the file, parse it into values, check
// it against everything the game looks up), beside the plist library parsing the same file alone.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include "bench/support/story_under_test.hpp"
#include "state/story_check.hpp"
#include "state/story_data.hpp"

using bench::StoryUnderTest;

namespace {

void storyLoad(benchmark::State& state) {
    StoryUnderTest::use();
    for (auto _ : state) {
        state::StoryFile story = state::readStory();
        std::vector<std::string> problems = state::checkStory(story.settings);
        if (!story.ok() || !problems.empty())
            return state.SkipWithError((story.ok() ? problems.front() : story.error).c_str());
        benchmark::DoNotOptimize(story);
    }
    state.SetLabel(StoryUnderTest::label());
}
BENCHMARK(storyLoad)->Name("story_load")->UseRealTime()->Unit(benchmark::kMillisecond);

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
