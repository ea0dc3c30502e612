/*
 * Pins down the messages the story check gives and the way the game reads a story. The check is
 * fed copies of one small sound story, each damaged by a single edit from a table, and its list of
 * problems must match exactly, with a sweep of misshapen values after that. The remaining tests go
 * through the resource override to the file reader, then to the size limit, the lookup of an entry
 * by its code and the filling of formats. An empty list of problems means that the story passes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/file_utils.hpp"
#include "engine/plist.hpp"
#include "state/story_check.hpp"
#include "state/story_data.hpp"
#include "support/story_edit.hpp"
#include "state/tmeet_code.hpp"

using eng::Value;
using eng::ValueArray;
using eng::ValueMap;
using namespace state;

namespace {

// The same small story as a path, for the tests that go through the resource override instead of
// handing over a parsed value.
const std::string kMini = std::string(TM_FIXTURES) + "/story/mini.plist";

eng::Value loadMini() { return tmtest::loadStory("mini.plist"); }
using tmtest::at;
// The key has to be there in the small story: erasing an absent one changes nothing, and the row's
// expected problem would not turn up.
void erase(Value& map, const char* key) { map.mutableMap().erase(key); }

// "settings.plist" is the name checkStory puts before each problem when its caller passes no
// other.
std::string problem(const std::string& text) { return "settings.plist: " + text; }

// One row: an edit made to a fresh copy of the small story, and the complete list of problems it
// must lead to, in the order reported. An empty list marks an edit that the check must accept.
struct Broken {
    const char* what;
    std::function<void(Value&)> edit;
    std::vector<std::string> problems;
};

// Compared as plain text and never used as a format, so "%s" and "%%" stand here exactly as an
// author gets to read them.
const std::string kOneText = " must hold one \"%s\" and no other \"%\" (\"%%\" for a percent sign)";

// Indexes in the paths count from 0, so "branch"[5] is follower 6. An edit may break more than the
// element it touches, and then the row lists each result: emptying thread 3 reports the thread
// itself and also the three choices whose "reply_id" of 1, 1 and 2 no longer finds an entry. When
// a new rule makes an old row report something more, add it to that row's list in the place where
// the check gives it.
const Broken kBroken[] = {
    {"choice without its post", [](Value& s) { erase(at(s, "branch", 2, 1, 0), "tmeet"); },
     {problem(R"("branch"[2][1][0]: no "tmeet")")}},
    {"answer outside the thread", [](Value& s) { at(s, "branch", 0, 0, 1, "reply_id") = 3; },
     {problem(R"("branch"[0][0][1]: "reply_id" 3 is outside "branch_tmeet"[0] (3 entries))")}},
    {"block choice without an answer", [](Value& s) { erase(at(s, "branch", 2, 0, 2), "reply_id"); },
     {problem(R"("branch"[2][0][2]: no "reply_id")")}},
    {"answer opening a missing choice set", [](Value& s) { at(s, "branch_tmeet", 4, 1, "branch_id") = 2; },
     {problem(R"("branch_tmeet"[4][1]: "branch_id" 2 is outside "branch"[4] (2 entries))")}},
    {"opening post without choices", [](Value& s) { erase(at(s, "branch_tmeet", 6, 0), "branch_id"); },
     {problem(R"("branch_tmeet"[6][0]: no "branch_id")")}},
    {"special group without its count", [](Value& s) { erase(at(s, "branch_tmeet", 1, 1), "special_count"); },
     {problem(R"("branch_tmeet"[1][1]: no "special_count")")}},
    {"count without a special group", [](Value& s) { erase(at(s, "branch_tmeet", 1, 1), "special_id"); },
     {problem(R"("branch_tmeet"[1][1]: "special_count" without "special_id")")}},
    {"special count past its group", [](Value& s) { at(s, "branch_tmeet", 1, 1, "special_count") = 3; },
     {problem(R"("branch_tmeet"[1][1]: "special_count" 3 is more than "special_tmeet"[1][0] holds (2 entries))")}},
    {"ending choice naming a missing group",
     [](Value& s) {
         // The group list holds one entry, so 0 is its last valid index and 1 the first one past
         // it. The count is set along with it, so that the group's index is the only thing wrong.
         at(s, "branch", 3, 1, 0, "special_id") = 1;
         at(s, "branch", 3, 1, 0, "special_count") = 1;
     },
     {problem(R"("branch"[3][1][0]: "special_id" 1 is outside "special_tmeet"[3] (1 entry))")}},
    {"detail outside the details", [](Value& s) { at(s, "special_tmeet", 0, 0, 0, "detail_id") = 1; },
     {problem(R"("special_tmeet"[0][0][0]: "detail_id" 1 is outside "detail_tmeet"[0] (1 entry))")}},
    {"detail on a regular tmeet", [](Value& s) { at(s, "tmeet", 0, 0, 0, "detail_id") = 0; },
     {problem(R"("tmeet"[0][0][0]: "detail_id" works only on a special tmeet)")}},
    {"mob reaction by no mob", [](Value& s) { at(s, "end_tmeet_mob", 2, 0, "mob_id") = 20; },
     {problem(R"("end_tmeet_mob"[2][0]: "mob_id" 20 is not a mob (11-19))")}},
    {"mob reaction without its mob", [](Value& s) { erase(at(s, "end_tmeet_mob", 2, 0), "mob_id"); },
     {problem(R"("end_tmeet_mob"[2][0]: no "mob_id")")}},
    {"two choices", [](Value& s) { at(s, "branch", 5, 0).mutableArray().pop_back(); },
     {problem(R"("branch"[5][0]: 2 choices, want 1 or 3)")}},
    {"ordinary choice without its fire", [](Value& s) { erase(at(s, "branch", 0, 0, 0), "fire_flag"); },
     {problem(R"("branch"[0][0][0]: no "fire_flag")")}},
    {"fire out of range", [](Value& s) { at(s, "branch", 0, 0, 1, "fire_flag") = 3; },
     {problem(R"("branch"[0][0][1]: "fire_flag" 3 is not 0, 1 or 2)")}},
    {"end written as false", [](Value& s) { at(s, "branch", 1, 1, 0, "end") = false; },
     {problem(R"("branch"[1][1][0]: "end" is false; write it only as true)")}},
    {"integer written as text", [](Value& s) { at(s, "tmeet", 0, 0, 1, "rt") = "3"; },
     {problem(R"("tmeet"[0][0][1]: "rt" is not an integer)")}},
    {"empty stage of the feed", [](Value& s) { at(s, "tmeet", 1, 1) = Value(ValueArray{}); },
     {problem(R"("tmeet"[1][1]: empty, but the game picks a post from it at random)")}},
    {"missing stage of the feed", [](Value& s) { at(s, "tmeet", 2).mutableArray().pop_back(); },
     {problem(R"("tmeet"[2]: 2 stages, but the feed posts from stages 0 to 2)")}},
    {"mob without posts", [](Value& s) { at(s, "tmeet_mob", 8) = Value(ValueArray{}); },
     {problem(R"("tmeet_mob"[8]: empty, but the game picks a post from it at random)")}},
    {"promotion without its link", [](Value& s) { erase(at(s, "tmeet_ad", 0), "url"); },
     {problem(R"("tmeet_ad"[0]: no "url")")}},
    {"more promotions than chara ids",
     [](Value& s) {
         // Fills up with copies of a sound entry, so the number of entries is the only fault: 100
         // is the first size past the 99 a code can address.
         ValueArray& ads = at(s, "tmeet_ad").mutableArray();
         const Value first = ads[0];
         while (ads.size() < 100) ads.push_back(first);
     },
     {problem(R"("tmeet_ad": 100 entries, more than a tmeet code can address (99))")}},
    {"an empty thread, and the choices answered from it",
     [](Value& s) { at(s, "branch_tmeet", 3) = Value(ValueArray{}); },
     {problem(R"("branch_tmeet"[3]: empty, but the follower's thread opens with entry 0)"),
      problem(R"("branch"[3][0][0]: "reply_id" 1 is outside "branch_tmeet"[3] (0 entries))"),
      problem(R"("branch"[3][0][1]: "reply_id" 1 is outside "branch_tmeet"[3] (0 entries))"),
      problem(R"("branch"[3][0][2]: "reply_id" 2 is outside "branch_tmeet"[3] (0 entries))")}},
    {"a follower without special groups", [](Value& s) { at(s, "special_tmeet", 5) = Value(ValueArray{}); },
     {problem(R"("special_tmeet"[5]: no group, but the follower's release posts its last one)"),
      problem(R"("branch_tmeet"[5][1]: "special_id" 0 is outside "special_tmeet"[5] (0 entries))")}},
    {"gauge as text", [](Value& s) { at(s, "gauge", 6) = "12"; }, {problem(R"("gauge"[6]: not a number)")}},
    {"gauge out of range", [](Value& s) { at(s, "gauge", 0) = 101; },
     {problem(R"("gauge"[0]: 101 is outside 0-100)")}},
    {"six gauges", [](Value& s) { at(s, "gauge").mutableArray().pop_back(); },
     {problem(R"("gauge": 6 entries, want 7)")}},
    {"eight mob names", [](Value& s) { at(s, "name_mob").mutableArray().pop_back(); },
     {problem(R"("name_mob": 8 entries, want 9)")}},
    {"three hints", [](Value& s) { at(s, "hints").mutableArray().pop_back(); },
     {problem(R"("hints": 3 entries, want at least 4)")}},
    {"notice filling a number", [](Value& s) { at(s, "notice") = "%d replied"; },
     {problem(R"("notice")" + kOneText)}},
    {"notice filling nothing", [](Value& s) { at(s, "notice") = "A reply"; }, {problem(R"("notice")" + kOneText)}},
    {"game over text without the name", [](Value& s) { at(s, "dialog", "game_over02") = "Flamed"; },
     {problem(R"("dialog": "game_over02")" + kOneText)}},
    {"missing game over text", [](Value& s) { erase(at(s, "dialog"), "game_over03"); },
     {problem(R"("dialog": no "game_over03")")}},
    {"missing promotions", [](Value& s) { erase(s, "tmeet_ad"); }, {problem(R"(no "tmeet_ad")")}},
    {"not a story", [](Value& s) { s = Value("story"); }, {problem("not a map")}},
    {"a gauge that is no number", [](Value& s) { at(s, "gauge", 0) = std::nan(""); },
     {problem(R"("gauge"[0]: not a finite number)")}},
    {"an endless gauge", [](Value& s) { at(s, "gauge", 3) = HUGE_VAL; }, {problem(R"("gauge"[3]: not a finite number)")}},
    {"an endless number the game does not read", [](Value& s) { at(s, "branch", 0, 0, 0, "weight") = -HUGE_VAL; },
     {problem(R"("branch"[0][0][0]: "weight" is not a finite number)")}},
    {"a cut-off letter", [](Value& s) { at(s, "tmeet", 0, 0, 1, "tmeet") = "caf\xc3"; },
     {problem(R"("tmeet"[0][0][1]: "tmeet" is not valid UTF-8 text)")}},
    {"a surrogate in a name", [](Value& s) { at(s, "name", 2) = "Mi\xed\xa0\x80ka"; },
     {problem(R"("name"[2]: not valid UTF-8 text)")}},
    {"an overlong slash in a format", [](Value& s) { at(s, "notice") = "%s \xc0\xaf"; },
     {problem(R"("notice" is not valid UTF-8 text)")}},
    {"a key that is no text", [](Value& s) { at(s, "dialog", "\xff") = "x"; },
     {problem(R"("dialog": a key that is not valid UTF-8)")}},
    {"a block in follower 6's mail", [](Value& s) { at(s, "branch", 5, 0, 2, "block") = true; },
     {problem(R"("branch"[5][0][2]: a block in follower 6's mail: the mail screen shows no game-over dialog and holds )"
              "every touch until the game is started again")}},
    {"a notice zone by name", [](Value& s) { s.mutableMap()["notice_zone"] = "Asia/Taipei"; },
     {problem(R"("notice_zone": "Asia/Taipei" is not a zone's offset from UTC such as "+09:00")")}},
    {"a notice zone as a number", [](Value& s) { s.mutableMap()["notice_zone"] = 9; },
     {problem(R"("notice_zone" is not a text)")}},
    // Not problems: a percent sign in a format, and followers past the end of "end_tmeet".
    {"a notice zone pinned", [](Value& s) { s.mutableMap()["notice_zone"] = "+08:00"; }, {}},
    {"percent sign", [](Value& s) { at(s, "notice") = "%s at 100%%"; }, {}},
    {"fewer end tmeets", [](Value& s) { at(s, "end_tmeet").mutableArray().pop_back(); }, {}},
    {"any letter, the replacement sign too", [](Value& s) { at(s, "tmeet", 0, 0, 1, "tmeet") = "炎上 😀 \xef\xbf\xbd"; }, {}},
};

TEST(StoryCheck, TheMiniStoryPasses) { EXPECT_EQ(checkStory(loadMini()), std::vector<std::string>{}); }

TEST(StoryCheck, EachBrokenElementIsNamedByItsPath) {
    // Parsed once and copied for each row, so an edit starts from the sound story and does not
    // pile up on the ones before it.
    const Value mini = loadMini();
    for (const Broken& b : kBroken) {
        SCOPED_TRACE(b.what);
        Value story = mini;
        b.edit(story);
        // Compares whole lists, so a problem too many, a missing one or a changed order fails as
        // well as different wording.
        EXPECT_EQ(checkStory(story), b.problems);
    }
}

TEST(StoryCheck, AnEmptyStoryListsEveryTopLevelKey) {
    // The second argument takes the place of "settings.plist" at the head of each message.
    std::vector<std::string> problems = checkStory(Value(ValueMap{}), "story.plist");
    // An ASSERT, because front() and back() on an empty vector are undefined. The count goes up or
    // down with the top-level keys the story must have; the order runs from "gauge" to "branch".
    ASSERT_EQ(problems.size(), 25u);
    EXPECT_EQ(problems.front(), R"(story.plist: no "gauge")");
    EXPECT_EQ(problems.back(), R"(story.plist: no "branch")");
}

// Story tools hand the check any file: replacing any element by a value of another shape must
// give problems, never a crash.
void replaceEachElement(Value& node, Value& story, size_t& checked) {
    // A default value, a negative number, a text and an empty array: whatever shape an element
    // should have, at least some of these differ from it, and -1 also tries the index checks from
    // below.
    const Value replacements[] = {Value(), Value(-1), Value("x"), Value(ValueArray{})};
    // The slot is a reference into the story itself, so assigning to it changes what checkStory
    // sees. Each element is tried with all four values before the walk goes deeper.
    auto each = [&](Value& slot) {
        const Value saved = slot;
        for (const Value& r : replacements) {
            slot = r;
            checkStory(story);
            ++checked;
        }
        // The original goes back before the descent; otherwise the walk would enter the last
        // replacement, an empty array, and never reach the children. It also leaves the story
        // whole for the next element, so one element is wrong at a time.
        slot = saved;
        replaceEachElement(slot, story, checked);
    };
    // Only slot contents change during the walk: no array or map being looped over gains or loses
    // an entry, so the loops stay valid through the recursion. Values that are neither array nor
    // map end it.
    if (node.isArray())
        for (Value& child : node.mutableArray()) each(child);
    else if (node.isMap())
        for (auto& entry : node.mutableMap()) each(entry.second);
}

TEST(StoryCheck, AnyMisshapenElementIsReportedWithoutACrash) {
    Value story = loadMini();
    size_t checked = 0;
    // The story goes in twice, as the node to walk and as the whole to check. The top map itself
    // is not replaced, only what lies below it.
    replaceEachElement(story, story, checked);
    // Guards against a walk that ends early and so proves little: each element adds four checks,
    // so passing 1000 takes at least 251 elements.
    EXPECT_GT(checked, 1000u) << checked;
}

TEST(StoryData, ReadsTheStoryThroughTheResourceOverride) {
    eng::FileUtils& files = eng::FileUtils::get();
    // From here the reader finds the small story under the name the game uses, with no change to
    // the search paths.
    files.setOverride(kStoryFile, kMini);
    EXPECT_EQ(checkStoryFile(), std::vector<std::string>{});
    Value settings = getSettings();
    // Followers count from 1 and the gauge list from 0, so follower 1 reads "gauge"[0], the same
    // entry that the table above edits.
    EXPECT_EQ(startGauge(settings, 1), 10.0f);  // an integer in the file
    EXPECT_EQ(startGauge(settings, 7), 12.5f);
    files.setOverride(kStoryFile, kMini + ".missing");
    EXPECT_EQ(checkStoryFile(), std::vector<std::string>{"settings.plist: error: not found [TS0001]"});
    files.setOverride(kStoryFile, std::string(TM_FIXTURES) + "/story/unreadable.plist");
    std::vector<std::string> unreadable = checkStoryFile();
    ASSERT_EQ(unreadable.size(), 1u);
    // The file's name, the severity and the code are checked one by one, since the details between
    // them depend on where and how the parse failed. rfind with position 0 tests whether the text
    // starts with the name.
    EXPECT_EQ(unreadable[0].rfind("settings.plist:", 0), 0u) << unreadable[0];
    EXPECT_NE(unreadable[0].find(": error: "), std::string::npos) << unreadable[0];
    EXPECT_NE(unreadable[0].find("[TS0002]"), std::string::npos) << unreadable[0];
    // A file that cannot be parsed reads as an empty map, so callers still get a map to look
    // things up in.
    EXPECT_TRUE(getSettings().isMap());
    EXPECT_EQ(getSettings().size(), 0u);
    files.setOverride(kStoryFile, "");
}

TEST(StoryData, AStoryFileBeyondTheSizeCapIsRefused) {
    // The limit is inclusive: a file of exactly that size passes. One byte more is shown as 33 MB,
    // so the size is rounded up; rounding down would give the puzzling "32 MB, larger than 32 MB".
    EXPECT_EQ(storySizeProblem("my.plist", kLargestStoryBytes), "");
    EXPECT_EQ(storySizeProblem("my.plist", kLargestStoryBytes + 1),
              "my.plist: 33 MB, larger than a story file may be (32 MB)");
}

// Each class of code finds its element where the class says.
TEST(StoryData, EveryClassOfCodeFindsItsElement) {
    const Value mini = loadMini();
    // The parts of a code that choose an entry, and the text that must be found there.
    struct Row {
        int chara, cls, branch, index;
        std::string text;
    };
    // One row for each class from 0 to 11. The chara is a follower from 1 to 7 in most rows, but
    // class 1 takes a mob, here 13 out of 11 to 19. Branch and index count from 0, so index 2 in
    // the class 2 row is the third choice.
    const Row rows[] = {
        {1, 0, 0, 1, "Follower 1 with a picture"},
        {13, 1, 0, 0, "Mob 13 says hi"},
        {2, 2, 0, 2, "Follower 2 blocks you"},
        {3, 3, 1, 0, "Goodbye"},
        {4, 4, 0, 1, "Mob special of follower 4"},
        {5, 5, 0, 0, "Follower 5 after the end"},
        {6, 6, 0, 0, "Mob on follower 6 flaming"},
        {7, 7, 0, 0, "First tmeet of follower 7"},
        {1, 8, 0, 0, "Detail by follower 1"},
        {1, 9, 0, 1, "Detail by a mob"},
        {1, 10, 0, 0, "Try our other game"},
        {1, 11, 0, 0, ""},
    };
    for (const Row& r : rows) {
        // The date, the time and the argument before it are the same for all rows, so only the
        // four values of the row can lead to different entries.
        std::string code = buildTmeetCode("06/02", r.chara, r.cls, r.branch, r.index, 1, 1500000000);
        EXPECT_EQ(storyEntry(mini, code)["tmeet"].asString(), r.text) << code;
    }
}

TEST(StoryData, StoryFormatsFillOnlyTheirText) {
    // The first "%s" takes the name and "%%" turns into one percent sign. Anything after that,
    // such as a second "%s" or a "%d", stays as written, because there is only one text to fill
    // in.
    EXPECT_EQ(formatStoryText("%s has blocked you", "Mika"), "Mika has blocked you");
    EXPECT_EQ(formatStoryText("%s at 100%% and %s %d", "Mika"), "Mika at 100% and %s %d");
}

}  // namespace
