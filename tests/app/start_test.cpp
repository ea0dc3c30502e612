// Starting the game on a story file: one that breaks the rules is refused with every problem
// named by the file as given and the place in it, before anything is shown.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/run_game.hpp"

namespace {

const std::string kFixtures = TM_FIXTURES;

std::string readMini() {
    std::ifstream in(kFixtures + "/story/mini.plist", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

struct Refused {
    const char* what;
    const char* find;     // a text of the mini story that occurs once…
    const char* replace;  // …and what it becomes
    const char* place;    // "LINE:COL" of the element the problem is about
    const char* says;     // after "FILE:LINE:COL: error: "
    const char* code;
};

const Refused kRefused[] = {
    {"a gauge written as a text", "<integer>10</integer>", "<string>hot</string>", "5:5", R"("gauge"[0]: not a number)", "TS0004"},
    {"a gauge that is no number", "<integer>10</integer>", "<real>nan</real>", "5:5", R"("gauge"[0]: not a finite number)", "TS0011"},
    {"an endless gauge", "<integer>10</integer>", "<real>-inf</real>", "5:5", R"("gauge"[0]: not a finite number)", "TS0011"},
    {"a block in follower 6's mail", "<string>Go away</string>\n          <key>fire_flag</key><integer>2</integer>",
     "<string>Go away</string>\n          <key>block</key><true/>",
     "547:9", R"("branch"[5][0][2]: a block in follower 6's mail)", "TS0019"},
    {"a text that is not UTF-8", "Follower 6 opens the thread", "Follower 6 \xff opens the thread",
     "370:13", R"("branch_tmeet"[5][0]: "tmeet" is not valid UTF-8 text)", "TS0010"},
    {"a key written twice", "<key>PACKAGE_NAME</key><string>com.example.tmitter</string>",
     "<key>PACKAGE_NAME</key><string>com.example.tmitter</string><key>PACKAGE_NAME</key><string>com.example.other</string>",
     "93:82", R"("app": "PACKAGE_NAME" is written twice, first on line 93)", "TS0022"},
};

}  // namespace

TEST(Start, AStoryThatCannotBePlayedIsRefusedNamingTheFileAndThePlace) {
    const std::string mini = readMini();
    for (const Refused& r : kRefused) {
        SCOPED_TRACE(r.what);
        std::string text = mini;
        size_t at = text.find(r.find);
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(text.find(r.find, at + 1), std::string::npos);
        text.replace(at, std::strlen(r.find), r.replace);
        std::string broken = testing::TempDir() + "/broken_story.plist";
        std::ofstream(broken, std::ios::binary) << text;

        auto played = tmtest::playScript("wait 1\n", "--story " + broken);
        EXPECT_EQ(played.status, 2) << played.output;
        EXPECT_NE(played.output.find("the story file cannot be played (1 problem)\n"), std::string::npos) << played.output;
        size_t line = played.output.find(broken + ":" + r.place + ": error: " + r.says);
        EXPECT_NE(line, std::string::npos) << played.output;
        EXPECT_EQ(played.output.find(std::string("[") + r.code + "]\n", line),
                  played.output.find('\n', line) - std::strlen(r.code) - 2)
            << played.output;
    }
}

TEST(Start, AMissingOrOversizedStoryIsRefusedBeforeItIsRead) {
    std::string missing = kFixtures + "/story/does_not_exist.plist";
    auto r = tmtest::playScript("wait 1\n", "--story " + missing);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(missing + ": error: not found [TS0001]"), std::string::npos) << r.output;

    // A sparse file: 300 MB long, it takes no disk, and reading it would take a gigabyte of memory.
    std::string huge = testing::TempDir() + "/huge_story.plist";
    std::ofstream(huge) << "<?xml version=\"1.0\"?>";
    std::filesystem::resize_file(huge, uintmax_t(300) << 20);
    r = tmtest::playScript("wait 1\n", "--story " + huge);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(huge + ": error: 300 MB, larger than a story file may be (32 MB) [TS0003]"), std::string::npos) << r.output;
    std::filesystem::remove(huge);

    r = tmtest::playScript("expect-screen 0\n", "--story " + kFixtures + "/story/mini.plist");
    EXPECT_EQ(r.status, 0) << r.output;
}
