/*
 * Checks the shape of a parsed story: that keys are there with the right type, that arrays have
 * the sizes the game counts on, and that an id given by one element lands inside the array it
 * points into. One StoryChecker does a single run, first over the texts and numbers wherever they
 * sit, then key by key. Problems are added to a shared list instead of ending the run, so one pass
 * can name many. Lists are followed down to single tmeets, with TmeetRules carrying what differs
 * from array to array. References are looked up in the whole story, so the order of the key checks
 * decides only the order of the findings.
 */
#include "state/story_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/font.hpp"
#include "state/story_data.hpp"
#include "state/story_picture.hpp"

// Sections: shapes and paths · the checker · texts and numbers · element maps · top-level keys ·
// checkStory

namespace state {

namespace {

using eng::Value;

constexpr size_t kFollowers = 7;
// One for each mob id from 11 to 19: 19 - 11 + 1 = 9.
constexpr size_t kMobs = 9;
constexpr int kFirstMob = 11, kLastMob = 19;
// What fits a tmeet code: ids in the branch field are below 100, tmeet indexes below 1000, and a
// promotion post's chara (its element number + 1) is below 100.
constexpr size_t kBranchIds = 100, kTmeetIndexes = 1000, kAdPosts = 99;
// How many stages of "tmeet" the feed posts from, per follower: the follower's current stage
// runs 0-2 with the number of replies, and follower 6 (who talks by mail) never posts.
constexpr size_t kFeedStages[kFollowers] = {3, 2, 3, 3, 3, 0, 2};
// Followers whose release posts their last special group.
constexpr size_t kFollowersWithSpecials = 6;
// The types are numbered from 0, so the dialog texts run from game_over00 to game_over04.
constexpr int kGameOverTypes = 5;
// Follower 6 talks by mail, and the mail screen has no game-over dialog for a block.
constexpr int kMailFollower = 6;

// ---- Shapes and paths

enum class Kind { Text, Int, Bool, Number, Array, Map };

// Int asks for the exact type, so a number held as a double is refused even if it is whole. Number
// is the kind to use where both will do, as for the gauge.
bool isKind(const Value& v, Kind kind) {
    switch (kind) {
    case Kind::Text: return v.isString();
    case Kind::Int: return v.type() == Value::Type::Int;
    case Kind::Bool: return v.type() == Value::Type::Bool;
    case Kind::Number: return v.isNumber();
    case Kind::Array: return v.isArray();
    case Kind::Map: return v.isMap();
    }
    return false;
}

// The article is part of the name, so that the callers can put "not " or "is not " before it and
// get a sentence.
const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Text: return "a text";
    case Kind::Int: return "an integer";
    case Kind::Bool: return "a boolean";
    case Kind::Number: return "a number";
    case Kind::Array: return "an array";
    case Kind::Map: return "a map";
    }
    return "";
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }
// Builds paths step by step: at("\"branch\"", 2) gives "branch"[2], and a second call on that adds
// the next index.
std::string at(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }
std::string entries(size_t n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

// A story format may fill in exactly one "%s"; "%%" is a plain percent sign.
bool isOneTextFormat(const std::string& text) {
    // Each percent sign is read together with the character after it. In "50%% of %s" the first
    // pair is skipped and the second counts as a conversion and a text, so it passes. "%5s" fails
    // because the character after the sign is 5, and a lone % at the end counts as a conversion
    // that is no text.
    int conversions = 0, texts = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // Steps over the second character of the pair, or the second sign of "%%" would be taken
        // for the start of a new conversion.
        ++i;
        if (next == '%') continue;
        ++conversions;
        if (next == 's') ++texts;
    }
    return conversions == 1 && texts == 1;
}

// What a tmeet map may or must hold, by the array it sits in.
struct TmeetRules {
    // Counts from 1. The default 0 stands for no follower and is harmless only while allowsDetail
    // is false, since detailId subtracts 1 from it.
    int follower = 0;           // whose "detail_tmeet" a "detail_id" points into
    bool needsMobId = false;    // "end_tmeet_mob": every entry is drawn as its mob
    bool needsUrl = false;      // "tmeet_ad": the link a tap opens
    bool allowsDetail = false;  // only a special tmeet opens the detail screen
};

// ---- The checker

class StoryChecker {
public:
    // Keeps a reference, so the story must outlive the checker.
    explicit StoryChecker(const Value& story) : mStory(story) {}
    std::vector<StoryFinding> run();

private:
    void problem(const char* code, const std::string& path, const std::string& what);
    // For a value already in hand. field() is its counterpart for a member that may be absent from
    // its map.
    bool expect(const Value& v, Kind kind, const std::string& path);
    bool field(const Value& map, const std::string& key, Kind kind, const std::string& path, bool required);
    const Value* topLevel(const std::string& key, Kind kind);
    const Value* perFollower(const std::string& key);
    void atMost(const Value& array, const std::string& path, size_t most);
    void refer(const Value& map, const std::string& key, const Value& target, const std::string& targetPath,
               const std::string& path);
    void format(const Value& map, const std::string& key, const std::string& path);

    void textsAndNumbers(const Value& v, const std::string& path);
    void textOrNumber(const Value& v, const std::string& path, const std::string& member);

    void tmeetMap(const Value& map, const std::string& path, const TmeetRules& rules);
    void mobId(const Value& map, const std::string& path, bool required);
    void detailId(const Value& map, const std::string& path, const TmeetRules& rules);
    void specialRef(const Value& map, int follower, const std::string& path);
    // The flag drawn says that the game picks from this list at random, which makes an empty list
    // a problem.
    void tmeetList(const Value& list, const std::string& path, const TmeetRules& rules, bool drawn,
                   size_t most = kTmeetIndexes);
    void tmeetGroups(const Value& groups, const std::string& path, const TmeetRules& rules, size_t drawn);
    void threadPost(const Value& post, int follower, const std::string& path, bool opening);
    void choiceMap(const Value& choice, int follower, const std::string& path);
    void onlyTrue(const Value& map, const std::string& key, const std::string& path);
    void fireFlag(const Value& map, const std::string& path);
    void mailBlock(const Value& choice, int follower, const std::string& path);

    void checkGauge();
    void checkTextArray(const std::string& key, size_t want, bool exact);
    void checkTexts();
    void checkFirstTmeets();
    void checkFeedTmeets();
    void checkMobTmeets();
    void checkEndTmeets();
    void checkEndMobTmeets();
    void checkSpecialTmeets();
    void checkDetailTmeets();
    void checkAdTmeets();
    void checkThreads();
    void checkBranches();

    const Value& mStory;
    std::vector<StoryFinding> mProblems;
};

void StoryChecker::problem(const char* code, const std::string& path, const std::string& what) {
    // The false marks an error: everything this checker reports is one.
    mProblems.push_back({code, false, path, what});
}

// A true result is the caller's leave to read v as that kind. On false the problem is already
// reported, so the caller should just stop there.
bool StoryChecker::expect(const Value& v, Kind kind, const std::string& path) {
    if (isKind(v, kind)) return true;
    problem(code::kWrongType, path, std::string("not ") + kindName(kind));
    return false;
}

// True only if the key is there with the right kind. An optional key that is absent gives false
// without a problem, so a caller can hang its check of the value on the result. The path names the
// map, and the key goes into the message.
bool StoryChecker::field(const Value& map, const std::string& key, Kind kind, const std::string& path,
                         bool required) {
    if (!map.has(key)) {
        if (required) problem(code::kMissing, path, "no " + quoted(key));
        return false;
    }
    if (isKind(map[key], kind)) return true;
    problem(code::kWrongType, path, quoted(key) + " is not " + kindName(kind));
    return false;
}

// Top-level keys are fields of the story itself, so their problems carry no path.
const Value* StoryChecker::topLevel(const std::string& key, Kind kind) {
    return field(mStory, key, kind, "", true) ? &mStory[key] : nullptr;
}

// A wrong count is reported but the array is still returned, so that the entries it has are
// checked too. Callers must therefore stop at the smaller of its size and kFollowers. Null means
// missing or not an array.
const Value* StoryChecker::perFollower(const std::string& key) {
    const Value* v = topLevel(key, Kind::Array);
    if (v && v->size() != kFollowers) problem(code::kEntryCount, quoted(key), entries(v->size()) + ", want 7");
    return v;
}

// The limit is a count, so a limit of 100 allows indexes 0 to 99.
void StoryChecker::atMost(const Value& array, const std::string& path, size_t most) {
    if (array.size() > most)
        problem(code::kTooManyForCode, path, entries(array.size()) + ", more than a tmeet code can address (" + std::to_string(most) + ")");
}

// An id that one element gives into another array. A target that is not an array has its own
// problem reported where it sits.
void StoryChecker::refer(const Value& map, const std::string& key, const Value& target,
                         const std::string& targetPath, const std::string& path) {
    if (!target.isArray()) return;
    // The caller must have found map[key] to be an integer first. With a target of 12 entries the
    // ids 0 to 11 pass and 12 is reported; with an empty target no id passes.
    int64_t id = map[key].asInt64();
    if (id < 0 || id >= int64_t(target.size()))
        problem(code::kOutside, path, quoted(key) + " " + std::to_string(id) + " is outside " + targetPath + " (" +
                          entries(target.size()) + ")");
}

void StoryChecker::format(const Value& map, const std::string& key, const std::string& path) {
    // field() has already reported a missing or wrongly typed text, and the && then keeps the
    // format from being judged as well, so a key gives one problem here at most.
    if (field(map, key, Kind::Text, path, true) && !isOneTextFormat(map[key].asString()))
        problem(code::kFormat, path, quoted(key) + " must hold one \"%s\" and no other \"%\" (\"%%\" for a percent sign)");
}

// ---- Texts and numbers
// Every text is drawn and every number computed with, wherever it sits: a text must be valid
// UTF-8 and a number finite (a plist may write nan and inf, which no gauge can hold).

void StoryChecker::textsAndNumbers(const Value& v, const std::string& path) {
    // Goes down through arrays and maps and leaves single values to textOrNumber, so even keys
    // that no later check knows are covered.
    if (v.isArray()) {
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i].isArray() || v[i].isMap()) textsAndNumbers(v[i], at(path, i));
            else textOrNumber(v[i], at(path, i), "");
        }
    } else if (v.isMap()) {
        for (const auto& [key, member] : v.asMap()) {
            if (!eng::isValidUtf8(key)) problem(code::kNotUtf8, path, "a key that is not valid UTF-8");
            // A nested array or map gets a path of its own, while a plain member stays at the path
            // of its map and is named in the message. A bad text under app is thus reported at
            // "app" as "PACKAGE_NAME" is not valid UTF-8 text, in the manner of field().
            if (member.isArray() || member.isMap())
                textsAndNumbers(member, path.empty() ? quoted(key) : path + "[" + quoted(key) + "]");
            else textOrNumber(member, path, quoted(key) + " is ");
        }
    }
}

// `member` says which member of a map the value is (`"tmeet" is `), empty for an array's element.
void StoryChecker::textOrNumber(const Value& v, const std::string& path, const std::string& member) {
    if (v.isString() && !eng::isValidUtf8(v.asString())) problem(code::kNotUtf8, path, member + "not valid UTF-8 text");
    // Only a double can hold nan or infinity, so integers need no test.
    if (v.type() == Value::Type::Double && !std::isfinite(v.asDouble())) problem(code::kNotFinite, path, member + "not a finite number");
}

// ---- Element maps

void StoryChecker::tmeetMap(const Value& map, const std::string& path, const TmeetRules& rules) {
    // Stops at anything but a map, which would otherwise be reported again for each field it
    // lacks.
    if (!expect(map, Kind::Map, path)) return;
    field(map, "tmeet", Kind::Text, path, true);
    // The folder test runs only on an image that is there and is a text. No image at all is fine.
    if (field(map, "image", Kind::Text, path, false) && !staysInPictureFolder(map["image"].asString()))
        problem(code::kImageOutside, path, "\"image\" " + quoted(map["image"].asString()) + " would leave the picture folder");
    field(map, "rt", Kind::Int, path, false);
    field(map, "fav", Kind::Int, path, false);
    field(map, "rt_tmeet", Kind::Bool, path, false);
    field(map, "url", Kind::Text, path, rules.needsUrl);
    mobId(map, path, rules.needsMobId);
    detailId(map, path, rules);
}

void StoryChecker::mobId(const Value& map, const std::string& path, bool required) {
    // Whether or not the id is required, one that is given must be in range.
    if (!field(map, "mob_id", Kind::Int, path, required)) return;
    int64_t id = map["mob_id"].asInt64();
    if (id < kFirstMob || id > kLastMob) problem(code::kNotAMob, path, "\"mob_id\" " + std::to_string(id) + " is not a mob (11-19)");
}

// The detail screen looks its post up among the special tmeets, so only they may open it.
void StoryChecker::detailId(const Value& map, const std::string& path, const TmeetRules& rules) {
    // Leaving out the id is fine in any array, so this comes before the question of whether it is
    // allowed.
    if (!map.has("detail_id")) return;
    if (!rules.allowsDetail) {
        problem(code::kDetailNotSpecial, path, "\"detail_id\" works only on a special tmeet");
        return;
    }
    // The key is known to be there by now, so only a wrong type can fail here.
    if (!field(map, "detail_id", Kind::Int, path, true)) return;
    int f = rules.follower;
    // The id picks a group of the follower's detail tmeets, not a single post.
    refer(map, "detail_id", mStory["detail_tmeet"][f - 1], at(quoted("detail_tmeet"), f - 1), path);
}

void StoryChecker::specialRef(const Value& map, int follower, const std::string& path) {
    // The two keys go together: neither is fine, a count alone is reported here, and an id alone
    // is reported below as a missing count.
    if (!map.has("special_id")) {
        if (map.has("special_count")) problem(code::kSpecialCount, path, "\"special_count\" without \"special_id\"");
        return;
    }
    // Both fields are tested before either result is acted on, so that one run reports both.
    bool idOk = field(map, "special_id", Kind::Int, path, true);
    bool countOk = field(map, "special_count", Kind::Int, path, true);
    if (!idOk) return;
    const Value& groups = mStory["special_tmeet"][follower - 1];
    std::string groupsPath = at(quoted("special_tmeet"), follower - 1);
    refer(map, "special_id", groups, groupsPath, path);
    if (!countOk) return;
    int64_t count = map["special_count"].asInt64();
    const Value& group = groups[map["special_id"].asInt()];
    if (count < 0) problem(code::kSpecialCount, path, "\"special_count\" " + std::to_string(count) + " is negative");
    // The whole group may be asked for: with three posts a count of 3 passes and 4 is reported.
    if (group.isArray() && count > int64_t(group.size()))
        problem(code::kSpecialCount, path, "\"special_count\" " + std::to_string(count) + " is more than " +
                          at(groupsPath, size_t(map["special_id"].asInt())) + " holds (" +
                          entries(group.size()) + ")");
}

void StoryChecker::tmeetList(const Value& list, const std::string& path, const TmeetRules& rules, bool drawn,
                             size_t most) {
    if (!expect(list, Kind::Array, path)) return;
    // An empty list that is not drawn from passes.
    if (drawn && list.size() == 0) problem(code::kEmpty, path, "empty, but the game picks a post from it at random");
    atMost(list, path, most);
    // Goes through the whole list, including entries beyond the limit reported just above.
    for (size_t i = 0; i < list.size(); ++i) tmeetMap(list[i], at(path, i), rules);
}

// An array of groups addressed through the code's branch field; the first `drawn` are drawn from.
void StoryChecker::tmeetGroups(const Value& groups, const std::string& path, const TmeetRules& rules,
                               size_t drawn) {
    if (!expect(groups, Kind::Array, path)) return;
    // Going over the limit is reported once for the array, and the groups are still checked one by
    // one.
    atMost(groups, path, kBranchIds);
    for (size_t i = 0; i < groups.size(); ++i) tmeetList(groups[i], at(path, i), rules, i < drawn);
}

// The opening post (entry 0) must open a choice set, or the follower could never be answered.
void StoryChecker::threadPost(const Value& post, int follower, const std::string& path, bool opening) {
    // The braces set only the follower and leave the other rules false, so a detail_id on a thread
    // post is reported.
    tmeetMap(post, path, {follower});
    // tmeetMap has reported this already but does not tell its caller, so the test is repeated
    // before more fields are read.
    if (!post.isMap()) return;
    // A later post may lack a branch_id here. Whether that leaves the player stuck depends on the
    // routes, which the story analysis follows.
    if (field(post, "branch_id", Kind::Int, path, opening))
        refer(post, "branch_id", mStory["branch"][follower - 1], at(quoted("branch"), follower - 1), path);
    specialRef(post, follower, path);
}

// Every choice but an end is answered by the follower, so it names the answer.
void StoryChecker::choiceMap(const Value& choice, int follower, const std::string& path) {
    if (!expect(choice, Kind::Map, path)) return;
    field(choice, "choice", Kind::Text, path, true);
    field(choice, "tmeet", Kind::Text, path, true);
    field(choice, "span", Kind::Int, path, false);
    // These checks are independent of each other, so one choice can give several problems.
    onlyTrue(choice, "block", path);
    onlyTrue(choice, "end", path);
    fireFlag(choice, path);
    mailBlock(choice, follower, path);
    // The presence of end frees a choice from naming an answer, not its value, since a false end
    // is already reported by onlyTrue. A reply_id given beside end must still be inside the array.
    if (field(choice, "reply_id", Kind::Int, path, !choice.has("end")))
        refer(choice, "reply_id", mStory["branch_tmeet"][follower - 1], at(quoted("branch_tmeet"), follower - 1),
              path);
    specialRef(choice, follower, path);
}

// A "block" or "end" that is false would leave the pick without an outcome.
void StoryChecker::onlyTrue(const Value& map, const std::string& key, const std::string& path) {
    // An absent key passes and so does true. A value that is not a boolean is reported by field()
    // and goes no further.
    if (field(map, key, Kind::Bool, path, false) && !map[key].asBool())
        problem(code::kFalseFlag, path, quoted(key) + " is false; write it only as true");
}

void StoryChecker::fireFlag(const Value& map, const std::string& path) {
    // A choice that blocks or ends may leave the flag out, but a flag that is given must be 0, 1
    // or 2 all the same.
    bool required = !map.has("block") && !map.has("end");
    if (!field(map, "fire_flag", Kind::Int, path, required)) return;
    int64_t v = map["fire_flag"].asInt64();
    if (v < 0 || v > 2) problem(code::kFireFlag, path, "\"fire_flag\" " + std::to_string(v) + " is not 0, 1 or 2");
}

// The mail screen answers a block like any pick: no game-over dialog comes, and the screen keeps
// holding every touch until the game is started again.
void StoryChecker::mailBlock(const Value& choice, int follower, const std::string& path) {
    // Only a true block is named here, since onlyTrue already reports a false one.
    if (follower == kMailFollower && choice.has("block") && choice["block"].asBool())
        problem(code::kMailBlock, path, "a block in follower 6's mail: the mail screen shows no game-over dialog and holds every "
                      "touch until the game is started again");
}

// ---- Top-level keys

void StoryChecker::checkGauge() {
    const Value* gauge = perFollower("gauge");
    if (!gauge) return;
    // Entries past the seventh belong to no follower. perFollower has reported the wrong count, so
    // they are passed over.
    for (size_t i = 0; i < std::min(gauge->size(), kFollowers); ++i) {
        std::string path = at(quoted("gauge"), i);
        // Goes on to the next follower after a wrong type, so one bad gauge does not hide the
        // others.
        if (!expect((*gauge)[i], Kind::Number, path)) continue;
        double v = (*gauge)[i].asDouble();
        // nan and inf are named with every other number that is not finite
        if (std::isfinite(v) && (v < 0 || v > 100)) problem(code::kGaugeRange, path, (*gauge)[i].asString() + " is outside 0-100");
    }
}

void StoryChecker::checkTextArray(const std::string& key, size_t want, bool exact) {
    const Value* v = topLevel(key, Kind::Array);
    if (!v) return;
    // With want = 6 and exact false, seven entries pass and five give "want at least 6". With
    // exact true, seven are reported too.
    if (exact ? v->size() != want : v->size() < want)
        problem(code::kEntryCount, quoted(key), entries(v->size()) + ", want " + (exact ? "" : "at least ") + std::to_string(want));
    for (size_t i = 0; i < v->size(); ++i) expect((*v)[i], Kind::Text, at(quoted(key), i));
}

void StoryChecker::checkTexts() {
    format(mStory, "notice", "");
    // A missing map is reported once by topLevel, and the texts inside it are then not asked for.
    if (const Value* other = topLevel("other_text", Kind::Map)) format(*other, "block_home", quoted("other_text"));
    if (const Value* dialog = topLevel("dialog", Kind::Map)) {
        for (const char* name : {"not_movie", "officel_twitter", "end_roll_after"})
            field(*dialog, name, Kind::Text, quoted("dialog"), true);
        for (int t = 0; t < kGameOverTypes; ++t) {
            std::string name = "game_over0" + std::to_string(t);
            // Type 2 alone goes through the format check; the other four need only be texts.
            if (t == 2) format(*dialog, name, quoted("dialog"));  // filled with the follower's name
            else field(*dialog, name, Kind::Text, quoted("dialog"), true);
        }
    }
    // The key is optional. The parse is tried only on a text, and a result without a value means
    // that the offset could not be read.
    if (field(mStory, "notice_zone", Kind::Text, "", false) && !parseZoneOffset(mStory["notice_zone"].asString()))
        problem(code::kNoticeZone, quoted("notice_zone"),
                quoted(mStory["notice_zone"].asString()) + " is not a zone's offset from UTC such as \"+09:00\"");
    if (const Value* share = topLevel("share", Kind::Map)) field(*share, "base", Kind::Text, quoted("share"), true);
    if (const Value* app = topLevel("app", Kind::Map)) field(*app, "PACKAGE_NAME", Kind::Text, quoted("app"), true);
}

void StoryChecker::checkFirstTmeets() {
    const Value* v = perFollower("first_tmeet");
    // The v in the condition ends the loop at once when perFollower gave null, which has been
    // reported by then. The checks below use the same pattern.
    for (size_t i = 0; v && i < std::min(v->size(), kFollowers); ++i)
        tmeetMap((*v)[i], at(quoted("first_tmeet"), i), {int(i) + 1});
}

void StoryChecker::checkFeedTmeets() {
    const Value* v = perFollower("tmeet");
    for (size_t i = 0; v && i < std::min(v->size(), kFollowers); ++i) {
        std::string path = at(quoted("tmeet"), i);
        const Value& stages = (*v)[i];
        // One number serves twice: that many stages must exist, and each of them must have a post
        // to draw. Follower 2 needs stages 0 and 1 filled, and a third may be empty. This index is
        // why the loop must not pass kFollowers.
        tmeetGroups(stages, path, {int(i) + 1}, kFeedStages[i]);
        // For follower 6 the number is 0 and no size is below it, so the message's kFeedStages[i]
        // - 1 is not worked out for 0.
        if (stages.isArray() && stages.size() < kFeedStages[i])
            problem(code::kEntryCount, path, std::to_string(stages.size()) + " stages, but the feed posts from stages 0 to " +
                              std::to_string(kFeedStages[i] - 1));
    }
}

void StoryChecker::checkMobTmeets() {
    // Sized by mobs and not by followers, so perFollower, which wants 7 entries, does not fit
    // here.
    const Value* v = topLevel("tmeet_mob", Kind::Array);
    if (!v) return;
    if (v->size() != kMobs) problem(code::kEntryCount, quoted("tmeet_mob"), entries(v->size()) + ", want 9");
    // Empty rules: mob_id is optional, no link is needed and detail_id is refused.
    for (size_t i = 0; i < std::min(v->size(), kMobs); ++i) tmeetList((*v)[i], at(quoted("tmeet_mob"), i), {}, true);
}

// A follower past the end of "end_tmeet" just posts nothing once cleared, so it may be shorter.
void StoryChecker::checkEndTmeets() {
    const Value* v = topLevel("end_tmeet", Kind::Array);
    if (!v) return;
    if (v->size() > kFollowers) problem(code::kEntryCount, quoted("end_tmeet"), entries(v->size()) + ", want at most 7");
    // Each entry that is there must hold at least one post, since it is drawn from. Being shorter
    // than seven is fine, an empty list inside is not.
    for (size_t i = 0; i < std::min(v->size(), kFollowers); ++i)
        tmeetList((*v)[i], at(quoted("end_tmeet"), i), {int(i) + 1}, true);
}

void StoryChecker::checkEndMobTmeets() {
    const Value* v = perFollower("end_tmeet_mob");
    for (size_t i = 0; v && i < std::min(v->size(), kFollowers); ++i) {
        TmeetRules rules{int(i) + 1};
        rules.needsMobId = true;
        // The list is not drawn from, so an empty one passes. The mob_id is required on the posts
        // it does hold.
        tmeetList((*v)[i], at(quoted("end_tmeet_mob"), i), rules, false);
    }
}

void StoryChecker::checkSpecialTmeets() {
    const Value* v = perFollower("special_tmeet");
    for (size_t i = 0; v && i < std::min(v->size(), kFollowers); ++i) {
        std::string path = at(quoted("special_tmeet"), i);
        TmeetRules rules{int(i) + 1};
        // The one place that allows detail_id, and the follower set just above is what detailId
        // uses to find the groups.
        rules.allowsDetail = true;
        tmeetGroups((*v)[i], path, rules, 0);
        // Followers 1 to 6 need at least one group and the seventh may have none. The groups
        // themselves may be empty, because the 0 passed above marks none as drawn.
        if (i < kFollowersWithSpecials && (*v)[i].isArray() && (*v)[i].size() == 0)
            problem(code::kEmpty, path, "no group, but the follower's release posts its last one");
    }
}

void StoryChecker::checkDetailTmeets() {
    const Value* v = perFollower("detail_tmeet");
    // No group is required here. A detail_id that points to a missing one is reported at the
    // special tmeet that gives it.
    for (size_t i = 0; v && i < std::min(v->size(), kFollowers); ++i)
        tmeetGroups((*v)[i], at(quoted("detail_tmeet"), i), {int(i) + 1}, 0);
}

void StoryChecker::checkAdTmeets() {
    const Value* v = topLevel("tmeet_ad", Kind::Array);
    TmeetRules rules;
    rules.needsUrl = true;
    // The limit is 99 because the chara is the element number + 1: the last element, 98, gives 99,
    // which is still below 100.
    if (v) tmeetList(*v, quoted("tmeet_ad"), rules, true, kAdPosts);
}

void StoryChecker::checkThreads() {
    const Value* v = perFollower("branch_tmeet");
    for (size_t i = 0; v && i < std::min(v->size(), kFollowers); ++i) {
        std::string path = at(quoted("branch_tmeet"), i);
        const Value& posts = (*v)[i];
        if (!expect(posts, Kind::Array, path)) continue;
        if (posts.size() == 0) problem(code::kEmpty, path, "empty, but the follower's thread opens with entry 0");
        atMost(posts, path, kTmeetIndexes);
        // Only entry 0 is the opening post, so only there is a missing branch_id a problem.
        for (size_t r = 0; r < posts.size(); ++r) threadPost(posts[r], int(i) + 1, at(path, r), r == 0);
    }
}

void StoryChecker::checkBranches() {
    const Value* v = perFollower("branch");
    for (size_t i = 0; v && i < std::min(v->size(), kFollowers); ++i) {
        std::string path = at(quoted("branch"), i);
        const Value& sets = (*v)[i];
        if (!expect(sets, Kind::Array, path)) continue;
        atMost(sets, path, kBranchIds);
        for (size_t b = 0; b < sets.size(); ++b) {
            std::string setPath = at(path, b);
            const Value& set = sets[b];
            // A set that is not an array is left at once, and the sets after it are still checked.
            if (!expect(set, Kind::Array, setPath)) continue;
            if (set.size() != 1 && set.size() != 3)
                problem(code::kChoiceCount, setPath, std::to_string(set.size()) + " choices, want 1 or 3");
            // The choices are checked even if their number is wrong, so both kinds of problem show
            // in one run.
            for (size_t c = 0; c < set.size(); ++c) choiceMap(set[c], int(i) + 1, at(setPath, c));
        }
    }
}

std::vector<StoryFinding> StoryChecker::run() {
    // Without a map there are no keys to look up, so this is the only finding. Its empty path
    // stands for the story itself.
    if (!expect(mStory, Kind::Map, "")) return mProblems;
    // Goes first, so problems of encoding and of numbers come ahead of those of single keys.
    textsAndNumbers(mStory, "");
    checkGauge();
    for (const char* key : {"name", "id"}) checkTextArray(key, kFollowers, true);
    for (const char* key : {"name_mob", "id_mob"}) checkTextArray(key, kMobs, true);
    for (const char* key : {"profile", "home_profile", "normal_end"}) checkTextArray(key, kFollowers, true);
    // These may be longer than asked, unlike the per-follower arrays above, where the count must
    // match.
    checkTextArray("news", 6, false);
    checkTextArray("hints", 4, false);
    // The ending's words: without them the card shows the first tmeet and the pages stay empty.
    if (mStory.has("fire_end")) checkTextArray("fire_end", 6, false);
    // The key is optional, but checkTextArray reports a missing one, so it is called only if the
    // key is there. The same goes for true_end.
    if (mStory.has("news_body")) checkTextArray("news_body", 6, false);
    if (mStory.has("true_end")) checkTextArray("true_end", 5, true);
    checkTexts();
    checkFirstTmeets();
    checkFeedTmeets();
    checkMobTmeets();
    checkEndTmeets();
    checkEndMobTmeets();
    checkSpecialTmeets();
    checkDetailTmeets();
    checkAdTmeets();
    checkThreads();
    checkBranches();
    return mProblems;
}

}  // namespace

// ---- checkStory

std::vector<StoryFinding> findStoryProblems(const eng::Value& story) { return StoryChecker(story).run(); }

std::string describeFinding(const StoryFinding& finding, const std::string& file) {
    // The word goes in front of the text and not of the line, so that a line still begins with its
    // file and path.
    std::string what = (finding.warning ? "warning: " : "") + finding.what;
    // An empty path is left out together with its colon. A missing key of the story gives:
    // settings.plist: no "gauge". A short array gives: settings.plist: "gauge": 6 entries, want 7.
    return file + ": " + (finding.path.empty() ? what : finding.path + ": " + what);
}

// An empty result means that no problem was found. The lines keep the order in which the checker
// came upon them.
std::vector<std::string> checkStory(const eng::Value& story, const std::string& file) {
    std::vector<std::string> out;
    for (const StoryFinding& f : findStoryProblems(story)) out.push_back(describeFinding(f, file));
    return out;
}

}  // namespace state
