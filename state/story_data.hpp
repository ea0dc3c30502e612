// The story file "settings.plist": reading it, and the lookups the screens make into it.
// Arrays per follower are indexed by follower - 1, per mob by mob - 11. Every lookup answers a
// null Value or an empty text when the element is not there; checkStory (story_check.hpp) is
// what makes sure, once at start, that everything the game looks up is there.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/value.hpp"

namespace state {

inline constexpr const char* kStoryFile = "settings.plist";

struct StoryFile {
    eng::Value settings;  // the parsed file; Null when it could not be read
    std::string error;    // empty on success, else "settings.plist: why"
    bool ok() const { return error.empty(); }
};

// A story file beyond this is refused before it is read: the shipped story is about 0.3 MB, and a
// story read takes about three times its file in memory.
inline constexpr uintmax_t kLargestStoryBytes = uintmax_t(32) << 20;
// Why a story file of `bytes` cannot be played, naming it as `label`; empty when its size is fine.
std::string storySizeProblem(const std::string& label, uintmax_t bytes);

// ---- Reading (through eng::FileUtils, so an override file can stand in for the shipped one)
StoryFile readStory(const std::string& name = kStoryFile);
// The story as a map: the one last taken (takeStoryFile), else the file as it is now; an empty
// map when it is missing or unreadable.
eng::Value getSettings();
// Every problem of the story file, unreadable or against the schema; empty when the game can run.
// Each names the file as `shownAs` (the name the player gave it; `name` when empty), with the
// line and column it is about: `my.plist:120:9: error: "branch"[2]: … [TS0008]` (story_places.hpp).
std::vector<std::string> checkStoryFile(const std::string& name = kStoryFile, const std::string& shownAs = "");
// The game's story: checks the file as checkStoryFile does and, when it is sound, makes it the
// story getSettings serves from then on, whatever the file becomes, until the next sound take.
// A story with problems is not taken (the one taken before plays on); the problems are returned.
std::vector<std::string> takeStoryFile(const std::string& name = kStoryFile, const std::string& shownAs = "");
// Forgets the story taken, as the game's end does: getSettings serves the file as it is again.
void forgetTakenStory();

// ---- Posts
// The element a tmeet code addresses, by its class (tmeet_code.hpp); Null for no element.
const eng::Value& storyEntry(const eng::Value& settings, const std::string& code);
const eng::Value& firstTmeet(const eng::Value& settings, int follower);
const eng::Value& tmeetStage(const eng::Value& settings, int follower, int stage);  // variants
const eng::Value& mobTmeets(const eng::Value& settings, int mob);
const eng::Value& endTmeets(const eng::Value& settings, int follower);     // Null for some followers
const eng::Value& endMobTmeets(const eng::Value& settings, int follower);
const eng::Value& specialGroups(const eng::Value& settings, int follower);  // all groups
const eng::Value& specialGroup(const eng::Value& settings, int follower, int specialId);
const eng::Value& detailGroup(const eng::Value& settings, int follower, int detailId);
const eng::Value& adTmeets(const eng::Value& settings);

// ---- Threads and choices
const eng::Value& threadPost(const eng::Value& settings, int follower, int replyId);
const eng::Value& choiceSet(const eng::Value& settings, int follower, int branchId);
const eng::Value& choice(const eng::Value& settings, int follower, int branchId, int position);
// The choice set a thread post opens; none when the post offers no new choices.
std::optional<int> nextBranchId(const eng::Value& post);

// ---- Names and texts
float startGauge(const eng::Value& settings, int follower);  // "gauge"; integers read as numbers
std::string followerName(const eng::Value& settings, int follower);       // "name"
std::string followerAccountId(const eng::Value& settings, int follower);  // "id", as displayed
std::string mobName(const eng::Value& settings, int mob);                 // "name_mob"
std::string mobAccountId(const eng::Value& settings, int mob);            // "id_mob"
std::string profileText(const eng::Value& settings, int follower);        // "profile"
std::string homeProfileText(const eng::Value& settings, int follower);    // "home_profile"
std::string normalEndText(const eng::Value& settings, int follower);      // "normal_end"
std::string newsHeadline(const eng::Value& settings, int item);           // "news"[item - 1], item 1-6
std::string newsBody(const eng::Value& settings, int item);               // "news_body"[item - 1]; may be empty
std::string hintText(const eng::Value& settings, int index);              // "hints"[index]
// "fire_end"[follower - 1], the post on the flaming ending's card; the follower's first tmeet
// when the story has none.
std::string fireEndPost(const eng::Value& settings, int follower);
inline constexpr int kTrueEndPages = 5;
std::string trueEndPage(const eng::Value& settings, int page);            // "true_end"[page], 0-4
std::string dialogText(const eng::Value& settings, const std::string& name);  // "dialog"
std::string gameOverText(const eng::Value& settings, int type);           // "game_over%02d"
std::string noticeFormat(const eng::Value& settings);                     // "notice", one "%s"
// "notice_zone", the zone a story written for one country pins its notice hours to, as seconds
// east of UTC; none when the story leaves them to the player's own zone (or the text is not one).
std::optional<int> noticeZone(const eng::Value& settings);
// "+09:00", "-03:30", "+00:00" as seconds east of UTC: a sign, hours 00-14, minutes 00-59.
std::optional<int> parseZoneOffset(const std::string& text);
std::string blockHomeFormat(const eng::Value& settings);                  // "block_home", one "%s"
std::string shareText(const eng::Value& settings);                        // "share"."base"
std::string packageName(const eng::Value& settings);                      // "app"."PACKAGE_NAME"

// Fills the story format's "%s" with `arg` ("%%" gives "%"); other "%" signs stay as they are,
// so a story text can never drive a printf.
std::string formatStoryText(const std::string& format, const std::string& arg);

}  // namespace state
