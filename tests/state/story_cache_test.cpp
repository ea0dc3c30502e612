// The story is parsed once and shared by every screen that reads it: each reader still holds a
// copy of its own that no other reader's change reaches, and a story file replaced on disk is
// read again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/file_utils.hpp"
#include "state/story_data.hpp"

namespace fs = std::filesystem;
using eng::Value;

namespace {

const std::string kMini = std::string(TM_FIXTURES) + "/story/mini.plist";

std::string readAll(const std::string& path) {
    std::ostringstream out;
    out << std::ifstream(path).rdbuf();
    return out.str();
}

class StoryCache : public testing::Test {
protected:
    void SetUp() override {
        mDir = fs::path(testing::TempDir()) / ("tm-story-cache-" + std::to_string(getpid()));
        fs::create_directories(mDir);
        mStory = (mDir / "story.plist").string();
        fs::copy_file(kMini, mStory, fs::copy_options::overwrite_existing);
        eng::FileUtils::get().setOverride(state::kStoryFile, mStory);
    }
    void TearDown() override {
        eng::FileUtils::get().setOverride(state::kStoryFile, "");
        fs::remove_all(mDir);
    }
    // Writes the story with its first gauge changed, by the route an editor takes: a new file
    // renamed over the old one.
    void replaceFirstGauge(const std::string& gauge) {
        std::string text = readAll(kMini);
        text.replace(text.find("<integer>10</integer>"), 21, "<integer>" + gauge + "</integer>");
        std::string fresh = mStory + ".new";
        std::ofstream(fresh) << text;
        fs::rename(fresh, mStory);
    }

    fs::path mDir;
    std::string mStory;
};

TEST_F(StoryCache, EveryReaderKeepsItsOwnUnchangedCopy) {
    Value first = state::getSettings();
    Value second = state::getSettings();
    first.mutableMap()["gauge"].mutableArray()[0] = Value(99);
    first.mutableMap()["notice"] = Value("changed");
    first.mutableMap().erase("name");
    for (const Value& other : {second, state::getSettings(), state::readStory().settings}) {
        EXPECT_EQ(other["gauge"][0].asInt(), 10);
        EXPECT_EQ(other["notice"].asString(), "A reply from %s");
        EXPECT_EQ(other["name"][0].asString(), "Follower 1");
    }
    EXPECT_EQ(first["gauge"][0].asInt(), 99);
}

TEST_F(StoryCache, AReplacedFileIsReadAgainAndCheckedAgain) {
    EXPECT_EQ(state::startGauge(state::getSettings(), 1), 10.0f);
    EXPECT_TRUE(state::checkStoryFile().empty());
    struct Row {
        std::string gauge;
        float read;
        bool sound;
    };
    const Row rows[] = {{"11", 11, true}, {"101", 101, false}, {"10", 10, true}};  // same size, longer, back
    for (const Row& r : rows) {
        replaceFirstGauge(r.gauge);
        EXPECT_EQ(state::startGauge(state::getSettings(), 1), r.read) << r.gauge;
        EXPECT_EQ(state::checkStoryFile().empty(), r.sound) << r.gauge;
    }
}

TEST_F(StoryCache, AFileThatGoesMissingIsNotServedFromMemory) {
    EXPECT_TRUE(state::readStory().ok());
    fs::remove(mStory);
    EXPECT_EQ(state::readStory().error, "settings.plist: not found");
    EXPECT_EQ(state::getSettings().size(), 0u);
    EXPECT_EQ(state::checkStoryFile(), std::vector<std::string>{"settings.plist: error: not found [TS0001]"});
}

}  // namespace
