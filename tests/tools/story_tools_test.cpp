// The story author's tools: the check beyond the schema (a table of broken variants of a small
// story and exactly what each gives), the route search under the gauge arithmetic, the exit
// statuses of tmitter-story check, and the route script played in the game.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "script/route_script.hpp"
#include "engine/plist.hpp"
#include "state/story_analysis.hpp"
#include "state/story_routes.hpp"
#include "support/run_game.hpp"
#include "support/story_edit.hpp"
#include "support/temp_folder.hpp"

using eng::Value;
using eng::ValueArray;
using eng::ValueMap;
using namespace state;

namespace {

// The same file loadFixture() parses, as a path: for the tests that edit its raw text and for the
// game, which takes it through --story.
const std::string kFixture = std::string(TM_FIXTURES) + "/story/story_tools.plist";

// Parses the file anew at each call, so a test may edit its story in place without another test or
// table row seeing the change.
eng::Value loadFixture() { return tmtest::loadStory("story_tools.plist"); }
using tmtest::at;
// Some rows of kBroken pass an element of the same array as v, to plant a second copy of a choice
// set, a stage or an ad.
void append(Value& array, const Value& v) { array.mutableArray().push_back(v); }
void dropLast(Value& array) { array.mutableArray().pop_back(); }

// The analysis is handed a parsed Value and no path, so the findings expected here start with
// settings.plist although the fixture is story_tools.plist.
std::string found(const std::string& text) { return "settings.plist: " + text; }

// A choice that ends the story and has no reply_id. Put in place of a choice that led on, it cuts
// off the sets behind it while the number of choices in its set stays the same.
Value endChoice() { return Value(ValueMap{{"choice", "Leave"}, {"tmeet", "Bye"}, {"end", true}}); }

// ---- check: each kind of fault, and exactly what it gives

const std::string kNotOpened = " is no web address (http:// or https://, a host, no spaces): the game will not open it";

// One row of the table: edit plants the fault in a fresh copy of the fixture, and findings is the
// complete list the analysis must then give. An empty list means that the edited story must pass
// without even a warning.
struct Broken {
    const char* what;
    std::function<void(Value&)> edit;
    std::vector<std::string> findings;  // errors first, then warnings
};

// Filled at program start by calling found() and reading kNotOpened, so kNotOpened has to stay
// above it: objects of one source file are initialised in the order they are written. The first
// index after "branch", "branch_tmeet", "gauge" or "tmeet" is the follower's number less one, so
// index 4 is follower 5.
const Broken kBroken[] = {
    {"the fixture itself", [](Value&) {}, {}},
    {"an answer that offers no choice set", [](Value& s) { at(s, "branch", 6, 0, 0, "reply_id") = 2; },
     {found(R"("branch_tmeet"[6][2]: a dead end: "branch"[6][0][0] leads to this answer, which offers no choice set (no "branch_id"))")}},
    {"a block in the mail",
     [](Value& s) {
         // The planted block must be well formed in itself, with its span and reply_id, because
         // the row expects the finding about the mail and nothing else.
         at(s, "branch", 5, 0, 0) = Value(ValueMap{{"choice", "Insult"}, {"tmeet", "Go away"}, {"block", true}, {"span", 3}, {"reply_id", 2}});
     },
     {found(R"("branch"[5][0][0]: a block in follower 6's mail: the mail screen shows no game-over dialog and holds every touch until the game is started again)")}},
    {"no way up to 60 (the gauge stops at 0 on the way down)", [](Value& s) { at(s, "branch", 4, 0, 1, "fire_flag") = 0; },
     {found(R"("branch"[4]: follower 5 can never reach the flaming end: its end choices are picked at a gauge of 2 to 52 only (the flaming end needs 60 or more, starting from 50))")}},
    {"59 at most is not yet flaming",
     [](Value& s) {
         // The boundary from below: going on adds 2, so the highest gauge at the end choices is 57
         // + 2 = 59. Downwards, steps of 5 lead from 57 to 2 and then stop at 0, and going on
         // makes that 2, hence "2 to 59".
         at(s, "gauge", 4) = 57;
         at(s, "branch", 4, 0, 1, "fire_flag") = 0;
     },
     {found(R"("branch"[4]: follower 5 can never reach the flaming end: its end choices are picked at a gauge of 2 to 59 only (the flaming end needs 60 or more, starting from 57))")}},
    {"60 at most is flaming",
     [](Value& s) {
         // One point more than the row before: 58 + 2 = 60, and the flaming end needs 60 or more,
         // so both ends can be reached and nothing is reported.
         at(s, "gauge", 4) = 58;
         at(s, "branch", 4, 0, 1, "fire_flag") = 0;
     },
     {}},
    {"no way down from 100 (the gauge stops at 100)",
     [](Value& s) {
         // From 100, a choice with fire_flag 2 would add 5 but the gauge stays at 100. With the
         // cooling choice turned into such a one, no pick brings it under 60.
         at(s, "gauge", 4) = 100;
         at(s, "branch", 4, 0, 0, "fire_flag") = 2;
     },
     {found(R"("branch"[4]: follower 5 can never reach the normal end: its end choices are picked at a gauge of 100 only (the normal end needs less than 60, starting from 100))")}},
    {"no end choice at all",
     [](Value& s) {
         // The one-element array is built, with its own copy of the first choice, before the
         // assignment replaces the set it was taken from. One choice is also a size the schema
         // check accepts (1 or 3), so only the two missing ends are reported.
         Value& last = at(s, "branch", 4, 1);
         last = Value(ValueArray{at(last, 0)});  // the block alone
     },
     {found(R"("branch"[4]: follower 5 can never reach the normal end: no end choice can be reached from the opening post)"),
      found(R"("branch"[4]: follower 5 can never reach the flaming end: no end choice can be reached from the opening post)")}},
    {"the release set missing",
     [](Value& s) {
         // Set 3 is copied over set 1 before the last two sets are dropped, which leaves two of
         // the four sets, the second being the former last one. Two thread posts are dropped with
         // them, and the missing set is then the single finding.
         Value& sets = at(s, "branch", 0);
         at(sets, 1) = at(sets, 3);
         dropLast(sets);
         dropLast(sets);
         dropLast(at(s, "branch_tmeet", 0));
         dropLast(at(s, "branch_tmeet", 0));
     },
     {found(R"("branch"[0]: no choice set 3, whose pick releases follower 2 (2 sets))")}},
    {"the release set out of reach", [](Value& s) { at(s, "branch", 1, 1, 0) = endChoice(); },
     {found(R"("branch"[1][2]: warning: no route reaches this choice set (its pick releases follower 3))"),
      found(R"("branch_tmeet"[1][2]: warning: no reachable choice answers with this post)"),
      found(R"("branch_tmeet"[1][4]: warning: no reachable choice answers with this post)")}},
    {"follower 6's undelivered set out of reach", [](Value& s) { at(s, "branch", 5, 8, 0) = endChoice(); },
     {found(R"("branch"[5][9]: warning: no route reaches this choice set (its mail replies fail to be delivered while the gauge is below 60))"),
      found(R"("branch_tmeet"[5][2]: warning: no reachable choice answers with this post)"),
      found(R"("branch_tmeet"[5][11]: warning: no reachable choice answers with this post)")}},
    {"a choice set nobody is offered", [](Value& s) { append(at(s, "branch", 4), at(s, "branch", 4, 1)); },
     {found(R"("branch"[4][2]: warning: no route reaches this choice set)")}},
    {"a thread post nobody is answered with",
     [](Value& s) { append(at(s, "branch_tmeet", 4), Value(ValueMap{{"tmeet", "Nobody sees this"}})); },
     {found(R"("branch_tmeet"[4][4]: warning: no reachable choice answers with this post)")}},
    {"a stage the story is too short for",
     [](Value& s) {
         // From 58 a single +2 already reaches 60, and with both choices answered by post 3 the
         // story is over long before the 11 replies at which the second stage starts posting. Post
         // 1 loses its last reader on the way, which gives the other warning.
         at(s, "gauge", 1) = 58;  // both ends within three picks
         at(s, "branch", 1, 0, 0, "reply_id") = 3;
         at(s, "branch", 1, 0, 1, "reply_id") = 3;
     },
     {found(R"("branch_tmeet"[1][1]: warning: no reachable choice answers with this post)"),
      found(R"("tmeet"[1][1]: warning: the feed posts from this stage after 11-19 replies, and no route makes that many)")}},
    {"a stage the feed never posts from", [](Value& s) { append(at(s, "tmeet", 1), at(s, "tmeet", 1, 1)); },
     {found(R"("tmeet"[1][2]: warning: the feed never posts from this stage)")}},
    {"links the game will not open",
     [](Value& s) {
         // Each append copies ad 0, whose link is already the javascript one, and the next line
         // gives the copy a link of its own. Ad 3 expects no finding: a scheme in capitals counts
         // as https. The first expected text is a raw string with the delimiter x because the link
         // itself contains a bracket followed by a quote, which would end a plain one.
         at(s, "tmeet_ad", 0, "url") = "javascript:alert(1)";
         append(at(s, "tmeet_ad"), at(s, "tmeet_ad", 0));
         at(s, "tmeet_ad", 1, "url") = "file:///etc/passwd";
         append(at(s, "tmeet_ad"), at(s, "tmeet_ad", 0));
         at(s, "tmeet_ad", 2, "url") = "https://example.com/our game";
         append(at(s, "tmeet_ad"), at(s, "tmeet_ad", 0));
         at(s, "tmeet_ad", 3, "url") = "HTTPS://example.com/ok";
     },
     {found(R"x("tmeet_ad"[0]: warning: the link "javascript:alert(1)")x" + kNotOpened),
      found(R"("tmeet_ad"[1]: warning: the link "file:///etc/passwd")" + kNotOpened),
      found(R"("tmeet_ad"[2]: warning: the link "https://example.com/our game")" + kNotOpened)}},
    {"a set of two choices (the schema check; routes are not searched)",
     [](Value& s) { dropLast(at(s, "branch", 0, 0)); }, {found(R"("branch"[0][0]: 2 choices, want 1 or 3)")}},
    {"more choice sets than a code's branch field holds",
     [](Value& s) {
         while (at(s, "branch", 6).size() < 101) append(at(s, "branch", 6), at(s, "branch", 6, 1));
     },
     {found(R"("branch"[6]: 101 entries, more than a tmeet code can address (100))")}},
};

TEST(StoryTools, CheckFindsEachKindOfFault) {
    // Each row starts from a newly loaded story, since the edits work in place and a fault would
    // otherwise be carried into the rows after it.
    for (const Broken& b : kBroken) {
        Value story = loadFixture();
        b.edit(story);
        StoryFindings f = analyseStory(story);
        // Errors and warnings are joined in the order the table lists them and compared as a
        // whole, so a finding too many, or two in the wrong order, fails the row just as a missing
        // one does.
        std::vector<std::string> all = f.errors;
        all.insert(all.end(), f.warnings.begin(), f.warnings.end());
        EXPECT_EQ(all, b.findings) << b.what;
    }
}

// ---- The route search

TEST(StoryTools, GaugeArithmeticTruncatesStepsAndClamps) {
    // Flag 2 adds 5, flag 1 adds 2, flag 0 takes 5 away, and 7, standing for an unknown flag,
    // changes nothing. The result stays within 0 to 100 (98 + 5 gives 100, 3 - 5 gives 0) and
    // loses its fraction: 12.5 + 2 = 14.5 becomes 14.
    struct Row {
        double gauge;
        int fireFlag;
        double after;
    } rows[] = {{98, 2, 100}, {3, 0, 0}, {12.5, 1, 14}, {40, 0, 35}, {40, 7, 40}, {100, 1, 100}};
    for (const Row& r : rows) EXPECT_EQ(nextFireGauge(r.gauge, r.fireFlag), r.after) << r.gauge << " " << r.fireFlag;
}

// Turns each pick into the row {choice set, position in the set, gauge before, gauge after}, plain
// numbers that gtest can compare and print when a route differs.
std::vector<std::vector<double>> picks(const std::vector<RoutePick>& route) {
    std::vector<std::vector<double>> out;
    for (const RoutePick& p : route) out.push_back({double(p.branch), double(p.position), p.gaugeBefore, p.gaugeAfter});
    return out;
}

TEST(StoryTools, RouteSearchFindsBothEndsAndTellsWhichIsMissing) {
    Value story = loadFixture();
    // Followers are counted from 1 here, while the story's arrays start at 0: follower 1 is
    // "branch"[0].
    StoryRoutes one(story, 1);
    auto flaming = one.routeTo(StoryEnd::Flaming), normal = one.routeTo(StoryEnd::Normal);
    ASSERT_TRUE(flaming && normal);
    // Stoke once (50 → 55), then go on through sets 1 and 2 (+2 each) and end at 61.
    EXPECT_EQ(picks(*flaming), (std::vector<std::vector<double>>{
                                   {0, 1, 50, 55}, {0, 2, 55, 57}, {1, 0, 57, 59}, {2, 0, 59, 61}, {3, 1, 61, 61}}));
    // Without the stoking pick the three steps of 2 give 50, 52, 54, 56. The closing pick is the
    // same as in the flaming route (set 3, position 1); only the gauge it is made at, under 60,
    // makes this the normal end.
    EXPECT_EQ(picks(*normal),
              (std::vector<std::vector<double>>{{0, 2, 50, 52}, {1, 0, 52, 54}, {2, 0, 54, 56}, {3, 1, 56, 56}}));

    // The edit comes before the second search is built. Follower 5 starts at 50 and can then gain
    // only the 2 of going on, so 52 is the most an end choice sees.
    at(story, "branch", 4, 0, 1, "fire_flag") = 0;  // follower 5 can only cool down
    StoryRoutes five(story, 5);
    EXPECT_TRUE(five.routeTo(StoryEnd::Normal));
    EXPECT_FALSE(five.routeTo(StoryEnd::Flaming));
    // The play needs both ends of this follower, so one missing route means no script at all:
    // write() returns an empty text, and problems(), read after it, says why.
    app::RouteScript script(story, {});
    EXPECT_EQ(script.write(), "");
    EXPECT_EQ(script.problems(),
              std::vector<std::string>{"follower 5 has no route to its flaming end, which the play needs"});
}

// ---- tmitter-story check, as an author runs it

int runCheck(const std::string& storyText, const std::string& flags) {
    // The process number keeps two test runs at once apart. Calls within one run share the name
    // one after the other, each removing the folder before it returns.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tm-story-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The unnamed stream is closed at the end of this statement, so the whole text is in the file
    // before the tool starts.
    std::ofstream(dir / "story.plist") << storyText;
    std::string tool = (std::filesystem::path(TM_TMITTER).parent_path() / "tmitter-story").string();
    // system() returns a wait status, not the exit code, so it has to be unpacked. A run that did
    // not exit by itself gives -1, which none of the expected statuses equals.
    int raw = std::system((tool + " check " + (dir / "story.plist").string() + " " + flags + " > /dev/null").c_str());
    std::filesystem::remove_all(dir);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Replaces the first occurrence only. A text that is not found fails the test, as a changed
// fixture would otherwise leave the story unbroken and the check run on the wrong input.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(StoryTools, CheckExitsByTheWorstFinding) {
    std::stringstream read;
    read << std::ifstream(kFixture).rdbuf();
    const std::string sound = read.str();
    // Runs up to the closing dict tag of a thread post, so that a further post can be set in right
    // behind it. It must match the fixture letter for letter.
    const std::string post = "<string>Follower 5 goes on to set 1</string><key>branch_id</key><integer>1</integer></dict>";
    std::string unusedPost = replaced(sound, post, post + "<dict><key>tmeet</key><string>Unseen</string></dict>");
    // Takes away the branch_id of an answer, which leaves the player without a next choice set: an
    // error, where the unused post above is only a warning.
    std::string deadEnd = replaced(sound, "<string>Follower 1 goes on to set 1</string><key>branch_id</key><integer>1</integer>",
                                   "<string>Follower 1 goes on to set 1</string>");
    // The statuses are 0 for nothing to object to, 1 for warnings under --strict, and 2 for errors
    // with or without it. Without --strict the story with the unused post still gives 0.
    EXPECT_EQ(runCheck(sound, "--strict"), 0);
    EXPECT_EQ(runCheck(unusedPost, ""), 0);
    EXPECT_EQ(runCheck(unusedPost, "--strict"), 1);
    EXPECT_EQ(runCheck(deadEnd, ""), 2);
    // A plist that parses but holds none of the story's parts counts as an error too.
    EXPECT_EQ(runCheck("<plist><dict/></plist>", ""), 2);
}

// What the game refuses at start, the check refuses too, by the file's name: a number that is not
// finite, and a file too large to read (checked before it is read: a sparse file of 300 MB).
TEST(StoryTools, CheckRefusesWhatTheGameRefuses) {
    std::stringstream read;
    read << std::ifstream(kFixture).rdbuf();
    tmtest::TempFolder dir("tools");
    std::string story = dir.file("refused_story.plist");
    // Puts nan in place of the 12.5 in the gauge list. It is a number the parser could read, so
    // the refusal has to come from the test for finite values.
    std::ofstream(story) << replaced(read.str(), "<real>12.5</real>", "<real>nan</real>");
    std::string tool = (std::filesystem::path(TM_TMITTER).parent_path() / "tmitter-story").string();
    tmtest::Played r = tmtest::runCommand(tool + " check " + story);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(story + R"(:9:152: error: "gauge"[6]: not a finite number [TS0011])"), std::string::npos) << r.output;

    std::filesystem::resize_file(story, uintmax_t(300) << 20);
    r = tmtest::runCommand(tool + " check " + story);
    EXPECT_EQ(r.status, 2) << r.output;
    // The whole output is compared: the size is the one error, and no complaint about the zero
    // bytes that now fill the file may follow it.
    EXPECT_EQ(r.output, story + ": error: 300 MB, larger than a story file may be (32 MB) [TS0003]\n" + story +
                          ": 1 errors, 0 warnings\n");
}

// ---- same-shape: two editions of one story

// The shipped editions differ in their texts only, so a save made in one plays on in the other.
TEST(StoryTools, ShippedEditionsHaveTheSameShape) {
    // The tool is looked for beside the game's own program, in the same build folder.
    std::string tool = (std::filesystem::path(TM_TMITTER).parent_path() / "tmitter-story").string();
    std::string zh = TM_RES_ROOT "/res/settings.plist", en = TM_RES_ROOT "/res/en/settings.plist";
    tmtest::Played r = tmtest::runCommand(tool + " same-shape " + zh + " " + en);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, zh + " and " + en + ": 0 differences in shape\n");
    // Equal shape says nothing about faults both editions share, so the English one also has to
    // pass the check with warnings counted.
    r = tmtest::runCommand(tool + " check " + en + " --strict");
    EXPECT_EQ(r.status, 0) << r.output;
}

// A pair with one difference planted of each kind: each is listed once, in the first file's
// order, placed in both files (a member one file lacks at the map that lacks it).
TEST(StoryTools, SameShapeListsEveryDifferenceInBothFiles) {
    std::string tool = (std::filesystem::path(TM_TMITTER).parent_path() / "tmitter-story").string();
    std::string a = std::string(TM_FIXTURES) + "/story/shape_a.plist", b = std::string(TM_FIXTURES) + "/story/shape_b.plist";
    tmtest::Played r = tmtest::runCommand(tool + " same-shape " + a + " " + b);
    EXPECT_EQ(r.status, 2);
    // The places are lines and columns in the two fixtures, so an edit ahead of a planted
    // difference moves the numbers here. The last entry is the summary, whose 8 must agree with
    // the lines above it.
    const std::vector<std::string> lines = {
        a + R"(:5:47: error: "gauge"[1]: 20 here, 25 at )" + b + ":5:47",
        a + R"(:6:3: error: "name": 2 entries here, 3 entries at )" + b + ":6:3",
        a + R"(:7:3: error: "notice": a text with 1 %s here, a text with 0 %s at )" + b + ":7:3",
        a + R"(:9:5: error: "branch_tmeet"[0]["rt"]: nothing here, 5 at )" + b + ":9:100",
        a + R"(:9:47: error: "branch_tmeet"[0]["image"]: "ponpon_cake.jpg" here, "ponpon_cake_en.jpg" at )" + b + ":9:49",
        a + R"(:13:168: error: "branch"[0][0]["span"]: 3 here, nothing at )" + b + ":13:7",
        a + R"(:14:87: error: "branch"[0][1]["block"]: true here, false at )" + b + ":14:99",
        a + R"(:14:149: error: "branch"[0][1]["span"]: 3 here, a text at )" + b + ":14:162",
        a + " and " + b + ": 8 differences in shape",
    };
    // The output is compared as one text, which pins the order and leaves no room for an extra
    // line.
    std::string expected;
    for (const std::string& line : lines) expected += line + "\n";
    EXPECT_EQ(r.output, expected);
    // A file is the same shape as itself.
    EXPECT_EQ(tmtest::runCommand(tool + " same-shape " + b + " " + b).status, 0);
}

// ---- The route script, played in the game from a fresh store

TEST(StoryTools, RouteScriptPlaysTheStoryToTheTrueEnding) {
    app::RouteOptions options;
    options.resourceDir = TM_RES_ROOT "/res";
    app::RouteScript script(loadFixture(), options);
    // An empty script means that a route the play needs was not found, and there would be nothing
    // to play.
    std::string text = script.write();
    ASSERT_FALSE(text.empty());
    // The game must run the very story the script was written for, as the picks are only valid
    // there.
    tmtest::Played played = tmtest::playScript(text, "--story " + kFixture);
    // Shows the last 3000 characters of a failed play. The size is tested first because it is
    // unsigned: 500 - 3000 would wrap to a huge start, and substr() throws on one past the end.
    EXPECT_EQ(played.status, 0) << played.output.substr(played.output.size() > 3000 ? played.output.size() - 3000 : 0);
}

// ---- A new story from the template

TEST(StoryTools, NewStoryPassesTheStrictCheckAndPlaysToTheTrueEndingByItsOwnRoute) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tm-new-XXXXXX").string();
    // mkdtemp() writes the final name over the X's in tmpl, so it needs a buffer it may change,
    // and the pointer it returns leads into that string.
    std::filesystem::path dir = mkdtemp(tmpl.data());
    std::string story = (dir / "mine" / "settings.plist").string();
    std::string tool = (std::filesystem::path(TM_TMITTER).parent_path() / "tmitter-story").string();
    // The folder "mine" does not exist yet; the tool has to make it along with the story in it.
    tmtest::Played made = tmtest::runCommand(tool + " new " + (dir / "mine").string());
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_NE(made.output.find(story + ": 0 errors, 0 warnings"), std::string::npos) << made.output;
    tmtest::Played strict = tmtest::runCommand(tool + " check " + story + " --strict");
    EXPECT_EQ(strict.status, 0) << strict.output;
    // A second new never writes over the author's story.
    std::ofstream(story, std::ios::app) << "<!-- the author's own -->\n";
    // The second run must fail with 2, and the line appended above must still be in the file: the
    // status alone would not show that the story was left as it was.
    EXPECT_EQ(tmtest::runCommand(tool + " new " + (dir / "mine").string()).status, 2);
    std::stringstream kept;
    kept << std::ifstream(story).rdbuf();
    EXPECT_NE(kept.str().find("the author's own"), std::string::npos);

    // The route is searched in the story with the appended line still in it; a comment after the
    // root element is valid XML and must not disturb the reader.
    tmtest::Played route = tmtest::runCommand(tool + " route " + story + " --out " + (dir / "route.tms").string());
    ASSERT_EQ(route.status, 0) << route.output;
    std::stringstream script;
    script << std::ifstream(dir / "route.tms").rdbuf();
    // Makes sure that the script really waits for the true ending, as a shorter script could also
    // play through with status 0.
    EXPECT_NE(script.str().find("expect-dialog DialogTrueEnd"), std::string::npos);
    tmtest::Played played = tmtest::playScript(script.str(), "--story " + story);
    EXPECT_EQ(played.status, 0) << played.output.substr(played.output.size() > 3000 ? played.output.size() - 3000 : 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
