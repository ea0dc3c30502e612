// The mistakes authors make that a parsed story cannot show: a key misspelt or written twice, and
// the guide's text rules. Each is planted once in the small story and must be reported with its
// code at the line and column of the key or text it is about, in words that name the mend.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/plist.hpp"
#include "state/story_keys.hpp"
#include "state/story_texts.hpp"

namespace {

using namespace state;

std::string readMini() {
    std::stringstream s;
    s << std::ifstream(std::string(TM_FIXTURES) + "/story/mini.plist").rdbuf();
    return s.str();
}

// One mistake planted by replacing the first place where find occurs. Line and column count from 1
// and refer to the text after the replacement.
struct Planted {
    const char* what;
    const char* find;  // a text of the mini story…
    const char* replace;
    const char* code;
    bool warning;
    int line, column;  // where the finding is placed
    const char* says;  // part of its words
};

const Planted kKeys[] = {
    {"a misspelt optional key", "<key>span</key><integer>3</integer>\n          <key>reply_id</key><integer>1</integer>",
     "<key>spam</key><integer>3</integer>\n          <key>reply_id</key><integer>1</integer>", "TS0207", true, 397, 11,
     "\"spam\" is not read by the game; did you mean \"span\"?"},
    {"a misspelt top-level key", "<key>home_profile</key>", "<key>home_profle</key>", "TS0207", true, 63, 3,
     "did you mean \"home_profile\"?"},
    {"a key nothing is near", "<key>span</key><integer>3</integer>\n          <key>reply_id</key><integer>1</integer>",
     "<key>span</key><integer>3</integer>\n          <key>mood</key><integer>1</integer>\n          <key>reply_id</key><integer>1</integer>",
     "TS0207", true, 398, 11, "\"mood\" is not read by the game"},
    {"a key written twice in a choice", "<key>fire_flag</key><integer>0</integer>\n          <key>span</key>",
     "<key>fire_flag</key><integer>0</integer>\n          <key>fire_flag</key><integer>2</integer>\n          <key>span</key>",
     "TS0022", false, 397, 11, "\"fire_flag\" is written twice, first on line 396"},
    {"a top-level key written twice", "<key>home_profile</key>", "<key>profile</key>", "TS0022", false, 63, 3,
     "\"profile\" is written twice, first on line"},
};

const Planted kTexts[] = {
    {"an id without @", "<string>@follower_2</string>", "<string>follower_2</string>", "TS0209", true, 24, 5,
     "write \"@follower_2\""},
    {"a hashtag that runs on", "<string>First tmeet of follower 1</string>", "<string>好累 #加班到天亮，誰懂</string>",
     "TS0210", true, 104, 11, "end it with a space before \"，誰懂\""},
    {"a misspelt placeholder", "<string>Calm down, [NAME] here</string>", "<string>Calm down, [NMAE] here</string>",
     "TS0211", true, 395, 11, "[NMAE] is no placeholder and is shown as written; did you mean [NAME]?"},
};

// Picks the finding with the given code and fails the test unless there is exactly one; findings
// with other codes are passed over. With no match it returns a blank finding without a place, at
// which expectPlaced stops.
PlacedFinding only(const std::vector<PlacedFinding>& found, const char* code) {
    PlacedFinding none{{"", false, "", ""}, std::nullopt};
    int n = 0;
    for (const PlacedFinding& f : found)
        if (std::strcmp(f.finding.code, code) == 0) none = f, ++n;
    EXPECT_EQ(n, 1) << "findings of " << code;
    return none;
}

std::string planted(const Planted& p) {
    std::string text = readMini();
    size_t at = text.find(p.find);
    // Fails if the fixture no longer holds the text. ASSERT works only in functions that return
    // void, so the if below keeps replace from being called with npos, which would throw.
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) text.replace(at, std::strlen(p.find), p.replace);
    return text;
}

// Returns void so that ASSERT_TRUE can leave it before an absent place is dereferenced.
void expectPlaced(const PlacedFinding& f, const Planted& p) {
    EXPECT_EQ(f.finding.warning, p.warning);
    ASSERT_TRUE(f.place);
    EXPECT_EQ(f.place->line, p.line);
    EXPECT_EQ(f.place->column, p.column);
    EXPECT_NE(f.finding.what.find(p.says), std::string::npos) << f.finding.what;
}

}  // namespace

TEST(StoryKeys, APlantedKeyMistakeIsFoundAtTheKey) {
    // The untouched story must give no findings, so whatever turns up below comes from the planted
    // mistake.
    EXPECT_TRUE(storyKeyFindings(readMini()).empty());
    for (const Planted& p : kKeys) {
        SCOPED_TRACE(p.what);
        expectPlaced(only(storyKeyFindings(planted(p)), p.code), p);
    }
}

TEST(StoryTexts, APlantedTextMistakeIsFoundAtItsText) {
    for (const Planted& p : kTexts) {
        SCOPED_TRACE(p.what);
        std::string text = planted(p);
        eng::PlistResult parsed = eng::parsePlist(text);
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        // The text rules run on parsed values, which carry no positions; placeFindings goes back
        // to the raw text for them, so it must get the very text that was parsed.
        expectPlaced(only(placeFindings(storyTextWarnings(parsed.value), text), p.code), p);
    }
}

TEST(StoryTexts, TheGameFillsThePlayersIdBeforeAMentionEnds) {
    std::string text = readMini();
    // 25 is the length in bytes of the text replaced. The space after "[ID]" ends the mention once
    // the id is filled in, so the warning about a tag that runs on must not appear.
    text.replace(text.find("First tmeet of follower 1"), 25, "@[ID] 你好");
    eng::PlistResult parsed = eng::parsePlist(text);
    for (const StoryFinding& f : storyTextWarnings(parsed.value)) EXPECT_STRNE(f.code, "TS0210") << f.what;
}

TEST(StoryKeys, ASlipIsALetterOrTwoNotAnotherWord) {
    const std::vector<std::string> known = {"span", "reply_id", "fire_flag", "tmeet"};
    EXPECT_EQ(nearestKey("spam", known), "span");
    EXPECT_EQ(nearestKey("fire_falg", known), "fire_flag");  // two letters swapped
    EXPECT_EQ(nearestKey("replyid", known), "reply_id");
    // An empty answer means no known key is near enough to suggest.
    EXPECT_EQ(nearestKey("mood", known), "");
    EXPECT_EQ(nearestKey("tweet", known), "tmeet");
}
