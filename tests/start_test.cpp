// Starting the game on a story file: one that breaks the rules is refused with every problem
// named by its place in the file, before anything is shown.
#include <gtest/gtest.h>

#include <fstream>

#include "support/run_game.hpp"

TEST(Start, BrokenStoryIsRefusedWithThePathOfEachProblem) {
    std::string fixtures = TM_FIXTURES;
    std::string broken = testing::TempDir() + "/broken_story.plist";
    std::ifstream in(fixtures + "/story/mini.plist");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Follower 1's gauge becomes a text: a wrong shape the check must name.
    auto at = text.find("<integer>10</integer>");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 21, "<string>hot</string>");
    std::ofstream(broken) << text;

    auto r = tmtest::playScript("wait 1\n", "--story " + broken);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("settings.plist: \"gauge\"[0]"), std::string::npos) << r.output;

    r = tmtest::playScript("wait 1\n", "--story " + fixtures + "/story/does_not_exist.plist");
    EXPECT_EQ(r.status, 2) << r.output;
    r = tmtest::playScript("expect-screen 0\n", "--story " + fixtures + "/story/mini.plist");
    EXPECT_EQ(r.status, 0) << r.output;
}
