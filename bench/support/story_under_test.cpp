/*
 * Settles on one story file the first time it is asked and gives out its path and label from then
 * on. All three public methods go through chosen(), whose static result makes that choice once per
 * process.
 */
#include "bench/support/story_under_test.hpp"

#include <cstdio>
#include <filesystem>

#include "bench/support/scratch_dir.hpp"
#include "bench/support/story_maker.hpp"
#include "engine/file_utils.hpp"
#include "state/story_data.hpp"

namespace bench {

namespace {

constexpr size_t kGeneratedBytes = 2'100'000;

struct Chosen {
    std::string path, label;
};

std::string megabytes(const std::string& path) {
    char text[32];
    // A megabyte here is a million bytes, so 2,100,000 bytes read as "2.1 MB".
    std::snprintf(text, sizeof text, "%.1f MB", double(std::filesystem::file_size(path)) / 1e6);
    return text;
}

const Chosen& chosen() {
    // Static, so the folder object outlives this call, as the path handed out does.
    static ScratchDir dir("story");
    static const Chosen c = [] {
        std::string shipped = std::string(TM_RES_ROOT) + "/res/" + state::kStoryFile;
        if (std::filesystem::exists(shipped)) return Chosen{shipped, "res/settings.plist, " + megabytes(shipped)};
        std::string made = dir.file(state::kStoryFile);
        StoryMaker::write(made, kGeneratedBytes);
        return Chosen{made, "generated story, " + megabytes(made)};
    }();
    return c;
}

}  // namespace

const std::string& StoryUnderTest::path() { return chosen().path; }
const std::string& StoryUnderTest::label() { return chosen().label; }
void StoryUnderTest::use() { eng::FileUtils::get().setOverride(state::kStoryFile, path()); }

}  // namespace bench
