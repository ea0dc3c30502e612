// The check of a story against everything the game reads from it, run once at start (and by the
// story tools). A story that passes can be played to every end without a lookup failing: every
// required key is there with its shape, every id one element gives into another array lands
// inside it, every id fits its width in a tmeet code, every array the game draws from at random
// is non-empty, every text it formats has exactly one "%s", every text is valid UTF-8, every
// number finite, and follower 6's mail offers no block (which would hold the player for good).
#pragma once
#include <string>
#include <vector>

#include "engine/value.hpp"

namespace state {

// One finding about a story: what kind it is (a stable code, explained in docs/story-guide.md),
// where in the story it is and what is wrong.
struct StoryFinding {
    const char* code = "";
    bool warning = false;  // a part nobody will see; the story still plays
    std::string path;      // `"branch"[2][5][1]`, as plistPlaces names places; empty: the whole story
    std::string what;
};

// The codes, one per kind of finding. They never change meaning: tools and guides name them.
namespace code {
// The file
inline constexpr const char* kNotFound = "TS0001";
inline constexpr const char* kNotPlist = "TS0002";
inline constexpr const char* kTooLarge = "TS0003";
// Its shape
inline constexpr const char* kWrongType = "TS0004";
inline constexpr const char* kMissing = "TS0005";
inline constexpr const char* kEntryCount = "TS0006";
inline constexpr const char* kTooManyForCode = "TS0007";
inline constexpr const char* kOutside = "TS0008";
inline constexpr const char* kFormat = "TS0009";
inline constexpr const char* kNotUtf8 = "TS0010";
inline constexpr const char* kNotFinite = "TS0011";
inline constexpr const char* kImageOutside = "TS0012";
inline constexpr const char* kNotAMob = "TS0013";
inline constexpr const char* kDetailNotSpecial = "TS0014";
inline constexpr const char* kSpecialCount = "TS0015";
inline constexpr const char* kEmpty = "TS0016";
inline constexpr const char* kFalseFlag = "TS0017";
inline constexpr const char* kFireFlag = "TS0018";
inline constexpr const char* kMailBlock = "TS0019";
inline constexpr const char* kGaugeRange = "TS0020";
inline constexpr const char* kChoiceCount = "TS0021";
inline constexpr const char* kKeyTwice = "TS0022";
inline constexpr const char* kNoticeZone = "TS0023";
// Its routes (story_analysis.hpp)
inline constexpr const char* kDeadEnd = "TS0101";
inline constexpr const char* kEndUnreachable = "TS0102";
inline constexpr const char* kNoReleaseSet = "TS0103";
inline constexpr const char* kNoUndeliveredSet = "TS0201";
inline constexpr const char* kSetUnreached = "TS0202";
inline constexpr const char* kPostUnreached = "TS0203";
inline constexpr const char* kStageNeverPosted = "TS0204";
inline constexpr const char* kStageUnreached = "TS0205";
inline constexpr const char* kLinkNotOpened = "TS0206";
// Its keys and texts (story_keys.hpp, story_texts.hpp)
inline constexpr const char* kUnknownKey = "TS0207";
inline constexpr const char* kNoTrueEnd = "TS0208";
inline constexpr const char* kIdWithoutAt = "TS0209";
inline constexpr const char* kTagNotEnded = "TS0210";
inline constexpr const char* kPlaceholder = "TS0211";
inline constexpr const char* kPlaceholderInMail = "TS0212";
}  // namespace code

// Every problem of the story's shape, in the order of the file's keys; empty when it is sound.
std::vector<StoryFinding> findStoryProblems(const eng::Value& story);
// A finding as `file: path: what` (`file: path: warning: what`), the form of the value-only checks.
std::string describeFinding(const StoryFinding& finding, const std::string& file);

// Every problem, each as `file: path: what`, e.g. `settings.plist: "branch"[2][5][1]: no "tmeet"`
// (indexes count from 0). Empty when the story is sound.
std::vector<std::string> checkStory(const eng::Value& story, const std::string& file = "settings.plist");

}  // namespace state
