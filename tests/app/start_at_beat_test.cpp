// tmitter --at BEAT: the game starts on a fresh save at a beat of the story's route, with the
// store the route's script leaves there; a save already there, or a beat the route never
// passes, is refused before anything runs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "script/route_script.hpp"
#include "support/game_process.hpp"
#include "support/story_edit.hpp"

namespace fs = std::filesystem;

namespace {

const std::string kStory = std::string(TM_FIXTURES) + "/story/story_tools.plist";

// The "key = value" lines a dump printed, the game's log left out.
std::string dumped(const std::string& output) {
    std::istringstream in(output);
    std::string keys;
    for (std::string line; std::getline(in, line);)
        if (line.find(" = ") != std::string::npos && line.rfind("INFO", 0) != 0) keys += line + "\n";
    return keys;
}

class StartAtBeat : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tm-at-XXXXXX").string();
        mWork = mkdtemp(tmpl.data());
    }
    void TearDown() override { fs::remove_all(mWork); }

    // A data folder of its own under the work folder, so that each run keeps its script apart.
    fs::path dataDir(const std::string& name) {
        fs::create_directories(mWork / name);
        return mWork / name / "data";
    }

    static std::string routeTo(const std::string& beat) {
        app::RouteOptions options;
        options.resourceDir = TM_RES_ROOT "/res";
        EXPECT_TRUE(app::parseRouteBeat(beat, options.until)) << beat;
        app::RouteScript script(tmtest::loadStory("story_tools.plist"), options);
        std::string text = script.write();
        EXPECT_FALSE(text.empty()) << beat;
        return text;
    }

    fs::path mWork;
};

TEST_P(StartAtBeat, HoldsTheSaveKeysTheRoutesScriptLeavesThere) {
    tmtest::GameProcess viaRoute, viaAt;
    viaRoute.args = {"--story", kStory};
    viaAt.args = {"--story", kStory, "--at", GetParam()};
    tmtest::GameEnd route = tmtest::runGame(dataDir("route"), routeTo(GetParam()) + "dump\n", viaRoute);
    tmtest::GameEnd at = tmtest::runGame(dataDir("at"), "dump\n", viaAt);
    ASSERT_EQ(route.status, 0) << route.output;
    ASSERT_EQ(at.status, 0) << at.output;
    EXPECT_NE(dumped(at.output).find("reply_line_index"), std::string::npos) << at.output;
    EXPECT_EQ(dumped(at.output), dumped(route.output));
}

// Beats late in the play: in a flaming follower's thread, the mail's, follower 7's, the end roll.
INSTANTIATE_TEST_SUITE_P(LateBeats, StartAtBeat, testing::Values("f3-set2", "f6-set1", "end-roll", "f7-set1"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// Each named beat, checked against what the story stands at there, written by hand rather than by
// the route's own writer: a stop one follower early or late fails.
TEST_F(StartAtBeat, EachNamedBeatStopsWhereTheStoryStandsThere) {
    const std::pair<const char*, const char*> rows[] = {
        {"opening", "expect-screen 6\nexpect show_opening true\nexpect user_name 路線測試\nexpect tutorial_end false\n"
                    "expect reply_line_index1 0\n"},
        {"tutorial", "expect tutorial_end true\nexpect follower_release5 true\nexpect reply_line_index2 1\n"
                     "expect follower_fire_now1 false\n"},
        {"flaming1", "expect follower_fire_now1 true\nexpect reply_line_index2 1\nexpect follower_fire_now2 false\n"},
        {"flaming3", "expect follower_fire_now2 true\nexpect follower_fire_now3 true\nexpect follower_fire_now4 false\n"
                     "expect reply_line_index4 1\nexpect follower_release6 false\n"},
        {"flaming5", "expect follower_fire_now5 true\nexpect follower_mystery_notice true\nexpect follower_release6 false\n"
                     "expect-screen 9\n"},
        {"mail", "expect follower_release6 true\nexpect follower_clear_now6 true\nexpect follower_release7 false\n"
                 "expect-screen 12\nexpect-dialog DialogEnd\n"},
    };
    for (auto [beat, expects] : rows) {
        tmtest::GameProcess at;
        at.args = {"--story", kStory, "--at", beat};
        tmtest::GameEnd end = tmtest::runGame(dataDir(std::string("named-") + beat), expects, at);
        EXPECT_EQ(end.status, 0) << beat << "\n" << end.output;
    }
}

TEST_F(StartAtBeat, RefusesASaveAlreadyThereAndABeatTheRouteNeverPasses) {
    fs::path data = dataDir("kept");
    tmtest::GameProcess first;
    first.args = {"--story", kStory};
    ASSERT_EQ(tmtest::runGame(data, "wait 1\n", first).status, 0);
    tmtest::GameProcess again;
    again.args = {"--story", kStory, "--at", "f3-set2"};
    tmtest::GameEnd kept = tmtest::runGame(data, "dump\n", again);
    EXPECT_EQ(kept.status, 2);
    EXPECT_NE(kept.output.find("already holds one"), std::string::npos) << kept.output;
    EXPECT_EQ(dumped(kept.output), "");

    tmtest::GameProcess never;
    never.args = {"--story", kStory, "--at", "f3-set99"};
    tmtest::GameEnd missing = tmtest::runGame(dataDir("never"), "dump\n", never);
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("follower 3's route does not pass choice set 99"), std::string::npos) << missing.output;
}

}  // namespace
