// Where the story check says a fault is: a fault planted in the small story is reported by
// tmitter-story check at the line and column of its element, columns counted in characters,
// with its code, in the editors' form and in JSON.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/plist.hpp"
#include "support/run_game.hpp"
#include "support/temp_folder.hpp"

namespace {

const std::string kMini = std::string(TM_FIXTURES) + "/story/mini.plist";

// The story tool is looked for in the folder of TM_TMITTER, so both programs have to lie side by
// side.
std::string tool() { return (std::filesystem::path(TM_TMITTER).parent_path() / "tmitter-story").string(); }

// Copies the file through its stream buffer, line breaks included. A file that cannot be read
// gives an empty text, and the search for a row's text then fails.
std::string readMini() {
    std::stringstream s;
    s << std::ifstream(kMini).rdbuf();
    return s.str();
}

// One swap of text and the single finding it must cause. The indexes in path count from 0, so
// "branch_tmeet"[5] belongs to follower 6.
struct Planted {
    const char* what;
    const char* find;  // a text of the mini story that occurs once…
    const char* replace;
    int line, column;  // column 0: not checked (where the XML reader stops)
    const char* code;
    const char* path;
};

const Planted kPlanted[] = {
    {"a gauge written as a text", "<integer>10</integer>", "<string>hot</string>", 5, 5, "TS0004", R"("gauge"[0])"},
    {"a member after Chinese text on its line: columns are characters, not bytes",
     "<string>Follower 6 opens the thread</string><key>branch_id</key><integer>0</integer>",
     "<string>六號追蹤者</string><key>branch_id</key><integer>99</integer>", 370, 51, "TS0008",
     R"("branch_tmeet"[5][0])"},
    {"a missing member: the map that lacks it", "<key>tmeet</key><string>Follower 6 opens the thread</string>", "",
     370, 7, "TS0005", R"("branch_tmeet"[5][0])"},
    {"a block in follower 6's mail",
     "<string>Go away</string>\n          <key>fire_flag</key><integer>2</integer>",
     "<string>Go away</string>\n          <key>block</key><true/>", 547, 9, "TS0019", R"("branch"[5][0][2])"},
    // Not XML: named in an author's words at the element left open, with its path.
    {"a misspelt closing tag", "<integer>10</integer>", "<integer>10</intger>", 5, 5, "TS0002", R"("gauge"[0])"},
    {"a text left open", "<string>Follower 6 opens the thread</string>", "<string>Follower 6 opens the thread", 370,
     29, "TS0002", R"("branch_tmeet"[5][0]["tmeet"])"},
    {"a plain < in a text", "<string>Follower 6 opens the thread</string>", "<string>Follower 6 < 7</string>", 370,
     48, "TS0002", R"("branch_tmeet"[5][0]["tmeet"])"},
};

}  // namespace

TEST(StoryPlaces, APlantedFaultIsReportedAtItsLineAndColumnWithItsCode) {
    const std::string mini = readMini();
    tmtest::TempFolder dir("places");
    for (const Planted& p : kPlanted) {
        SCOPED_TRACE(p.what);
        // Each row starts from the untouched story, so the faults do not add up.
        std::string text = mini;
        size_t at = text.find(p.find);
        ASSERT_NE(at, std::string::npos);
        // With a second occurrence it would be unclear which element the row's line and column
        // mean.
        ASSERT_EQ(text.find(p.find, at + 1), std::string::npos);
        text.replace(at, std::strlen(p.find), p.replace);
        std::string story = dir.file("planted_story.plist");
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the tool reads it.
        std::ofstream(story, std::ios::binary) << text;

        tmtest::Played json = tmtest::runCommand(tool() + " check " + story + " --format json");
        EXPECT_EQ(json.status, 2) << json.output;
        // With exceptions off, output that is not JSON comes back as a discarded value, and the
        // next check can print it.
        nlohmann::json out = nlohmann::json::parse(json.output, nullptr, false);
        ASSERT_FALSE(out.is_discarded()) << json.output;
        // The fault must not bring further findings in its wake.
        ASSERT_EQ(out["findings"].size(), 1u) << json.output;
        const nlohmann::json& f = out["findings"][0];
        EXPECT_EQ(f["code"], p.code);
        EXPECT_EQ(f["severity"], "error");
        EXPECT_EQ(f["path"], p.path);
        EXPECT_EQ(f["line"], p.line);
        if (p.column) {
            EXPECT_EQ(f["column"], p.column);
        }

        tmtest::Played plain = tmtest::runCommand(tool() + " check " + story);
        std::string place = story + ":" + std::to_string(p.line) + ":";
        if (p.column) place += std::to_string(p.column) + ":";
        // rfind from position 0 can match only at the very start, so the output has to begin with
        // the place.
        EXPECT_EQ(plain.output.rfind(place, 0), 0u) << plain.output;
        EXPECT_NE(plain.output.find(std::string("[") + p.code + "]\n"), std::string::npos) << plain.output;
    }
}

TEST(StoryPlaces, LinesAndColumnsCountCharacters) {
    const std::string text = "ab\n六號x\n\nz";
    struct Row {
        size_t offset;
        int line, column;
    };
    for (Row r : {Row{0, 1, 1}, Row{2, 1, 3}, Row{3, 2, 1}, Row{9, 2, 3}, Row{11, 3, 1}, Row{12, 4, 1}, Row{99, 4, 2}}) {
        eng::TextPlace p = eng::textPlaceAt(text, r.offset);
        EXPECT_EQ(p.line, r.line) << r.offset;
        EXPECT_EQ(p.column, r.column) << r.offset;
    }
}

TEST(StoryPlaces, AFindingAboutTheWholeFileStillHasItsPlaceKeys) {
    tmtest::Played json = tmtest::runCommand(tool() + " check " + testing::TempDir() + "/no_such_story.plist --format json");
    nlohmann::json out = nlohmann::json::parse(json.output, nullptr, false);
    ASSERT_FALSE(out.is_discarded()) << json.output;
    ASSERT_EQ(out["findings"].size(), 1u);
    EXPECT_EQ(out["findings"][0]["code"], "TS0001");
    // contains comes first because reading a missing key of a non-const JSON object adds it as
    // null, and the null check alone would pass.
    EXPECT_TRUE(out["findings"][0].contains("line") && out["findings"][0]["line"].is_null());
    EXPECT_TRUE(out["findings"][0].contains("column") && out["findings"][0]["column"].is_null());
}

TEST(StoryPlaces, GraphNamesTheFaultItStopsAtAsCheckDoes) {
    std::string text = readMini();
    // 21 is the length of the text searched for, so exactly that element is replaced.
    text.replace(text.find("<integer>10</integer>"), 21, "<integer>10</intger>");
    std::string story = testing::TempDir() + "/broken_graph_story.plist";
    std::ofstream(story, std::ios::binary) << text;
    // The error stream is joined to the output, so the message is found whichever of the two it is
    // written to.
    tmtest::Played graph = tmtest::runCommand(tool() + " graph " + story + " " + testing::TempDir() + "/graphs 2>&1");
    EXPECT_EQ(graph.status, 2);
    EXPECT_NE(graph.output.find(story + ":5:5: error: \"gauge\"[0]: not XML: <integer> opened on line 5 is not closed before </intger>"), std::string::npos)
        << graph.output;
    EXPECT_NE(graph.output.find("[TS0002]"), std::string::npos);
}
