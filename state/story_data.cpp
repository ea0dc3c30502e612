/*
 * Holds one parsed copy of the story for the whole process and looks up its posts, names and
 * texts. A read takes gStoryMutex, compares the file's stamp with the one in gStory and parses
 * again only when they differ; a check stores its messages beside that parse. takeStoryFile copies
 * a sound story into gTaken, which getSettings then prefers to the file. The lookups take no lock:
 * they work on the Value passed in, and many return a reference into it, so the caller must keep
 * that Value alive while using the result.
 */
#include "state/story_data.hpp"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <mutex>

#include "engine/file_utils.hpp"
#include "engine/plist.hpp"
#include "state/story_check.hpp"
#include "state/story_keys.hpp"
#include "state/story_places.hpp"
#include "state/tmeet_code.hpp"

namespace state {

namespace {

// Subtracted from a mob's id to get its index: mob 13 reads element 2 of "tmeet_mob", "name_mob"
// and "id_mob".
constexpr int kFirstMob = 11;

// Follower 1 is element 0. There is no range check here: follower 0 asks for index -1 and gets
// whatever Value answers for it.
const eng::Value& perFollower(const eng::Value& settings, const char* key, int follower) {
    return settings[key][follower - 1];
}

std::string followerText(const eng::Value& settings, const char* key, int follower) {
    return perFollower(settings, key, follower).asString();
}

// ---- The story as last read
// Every screen reads the story, and the file never changes while the game runs: one parse (and
// one check) is shared by all of them for as long as the file keeps its path, size and times.
// Each screen still has a copy of its own, because values share their arrays and maps on copy
// and copy them before any change.

struct FileStamp {
    // The resolved path, not the name asked for, so an override file that starts to stand in for
    // the shipped one changes the stamp.
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    // The change time moves on even when a program sets the modification time back, so an edit
    // that keeps the size and the modification time still shows.
    timespec modified{}, changed{};

    bool operator==(const FileStamp& o) const {
        // Nanoseconds count too, since two saves within one second can leave the same size.
        auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
        return path == o.path && device == o.device && inode == o.inode && size == o.size &&
               same(modified, o.modified) && same(changed, o.changed);
    }
};

// None for any failed stat, whatever its cause; currentStory reports them all as "not found".
std::optional<FileStamp> stampOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileStamp{path, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// One parse with its stamp and check results, replaced as a whole so that old problems never stand
// beside new settings. `problems` means nothing while `checkedAs` is empty.
struct ReadStory {
    FileStamp stamp;
    eng::Value settings;
    std::string checkedAs;  // the name the problems below were reported under; empty: not checked
    std::vector<std::string> problems;
};

// Guards gStory and gTaken. It is not recursive, so code that already holds it must call
// currentStory or checkHeld, not readStory or the other public functions that lock it.
std::mutex gStoryMutex;
std::optional<ReadStory> gStory;  // only a story that could be parsed
std::optional<eng::Value> gTaken;  // the game's story, once taken: an edit of the file waits for a reload

// The failures below also come as findings, placed in the file, for checkStoryFile.
StoryFile parseStory(const std::string& name, const std::string& label, std::optional<PlacedFinding>* why) {
    std::optional<std::string> text = eng::FileUtils::get().readText(name);
    if (!text) {
        *why = storyNotFound();
        return {eng::Value(), label + ": not found"};
    }
    eng::PlistResult parsed = eng::parsePlist(*text);
    if (!parsed.ok()) {
        *why = unreadableStory(parsed, *text);
        return {eng::Value(), label + ": " + parsed.error};
    }
    return {parsed.value, ""};
}

// The shared story for the file `name` stands for now, read afresh when the file is not the one
// read last time. Null when it cannot be read (*failed says why, naming the file as `label`).
// Holds gStoryMutex. `why`, when given, gets the failure as a finding.
ReadStory* currentStory(const std::string& name, const std::string& label, StoryFile* failed,
                        std::optional<PlacedFinding>* why = nullptr) {
    // parseStory and the failures below write through `why` without testing it, so it has to point
    // somewhere even when the caller wants no finding.
    std::optional<PlacedFinding> ignored;
    if (!why) why = &ignored;
    // Taken before the text is read: a write that lands in between leaves the older stamp in
    // gStory, and the next call reads again. The other order could keep old content under a new
    // stamp.
    std::optional<FileStamp> stamp = stampOf(eng::FileUtils::get().fullPathFor(name));
    if (!stamp) {
        *why = storyNotFound();
        *failed = {eng::Value(), label + ": not found"};
        return nullptr;
    }
    if (gStory && gStory->stamp == *stamp) return &*gStory;
    // Dropped before the new read, so a failure below leaves no outdated story behind. Failures
    // are not remembered: the next call tries the file again.
    gStory.reset();
    if (std::string tooLarge = storySizeProblem(label, uintmax_t(stamp->size)); !tooLarge.empty()) {
        *why = storyTooLarge(uintmax_t(stamp->size));
        *failed = {eng::Value(), tooLarge};
        return nullptr;
    }
    StoryFile story = parseStory(name, label, why);
    if (!story.ok()) {
        *failed = std::move(story);
        return nullptr;
    }
    // The empty name marks the parse as unchecked, so a plain read does not pay for a check;
    // checkHeld runs it when first asked.
    gStory = ReadStory{*stamp, std::move(story.settings), "", {}};
    // Points into gStory, so it is good only while the mutex is held and until the next call here.
    return &*gStory;
}

// The problems as messages placed in the file's text, which is read again only for them.
std::vector<std::string> placedProblems(const std::string& name, const std::string& label,
                                        const std::vector<StoryFinding>& findings) {
    std::vector<std::string> out;
    if (findings.empty()) return out;
    std::string text = eng::FileUtils::get().readText(name).value_or("");
    for (const PlacedFinding& f : placeFindings(findings, text)) out.push_back(placedMessage(f, label));
    return out;
}

// A key written twice keeps the game from the story; one it does not read is only the tools' warning.
std::vector<std::string> keysWrittenTwice(const std::string& name, const std::string& label) {
    // Works on the raw text because a map holds one value per key, so the parsed story can no
    // longer show that a key was written twice.
    std::vector<std::string> out;
    std::string text = eng::FileUtils::get().readText(name).value_or("");
    for (const PlacedFinding& f : storyKeyFindings(text))
        if (!f.finding.warning) out.push_back(placedMessage(f, label));
    return out;
}

}  // namespace

std::string storySizeProblem(const std::string& label, uintmax_t bytes) {
    if (bytes <= kLargestStoryBytes) return "";
    // Rounds up, so a file one byte over the limit reads "33 MB" against "32 MB" and not as equal
    // to it. Exactly 32 MB still passes.
    auto mb = [](uintmax_t b) { return std::to_string((b + (1 << 20) - 1) >> 20) + " MB"; };
    return label + ": " + mb(bytes) + ", larger than a story file may be (" + mb(kLargestStoryBytes) + ")";
}

// Reads the file even when a story has been taken, and does not check it: a story that parses but
// has problems still succeeds.
StoryFile readStory(const std::string& name) {
    std::lock_guard<std::mutex> lock(gStoryMutex);
    StoryFile failed;
    ReadStory* story = currentStory(name, name, &failed);
    if (!story) return failed;
    return {story->settings, ""};
}

eng::Value getSettings() {
    {
        // The inner block ends the lock before readStory takes the same mutex; holding it across
        // that call would deadlock.
        std::lock_guard<std::mutex> lock(gStoryMutex);
        if (gTaken) return *gTaken;
    }
    StoryFile story = readStory();
    // A file that parses to something other than a map is treated like an unreadable one.
    if (!story.ok() || !story.settings.isMap()) return eng::Value(eng::ValueMap{});
    return story.settings;
}

namespace {

// checkStoryFile's work; holds gStoryMutex.
std::vector<std::string> checkHeld(const std::string& name, const std::string& shownAs) {
    const std::string& label = shownAs.empty() ? name : shownAs;
    StoryFile failed;
    std::optional<PlacedFinding> why;
    ReadStory* story = currentStory(name, label, &failed, &why);
    if (!story) return {why ? placedMessage(*why, label) : failed.error};
    // The messages carry the label, so the same parse asked for under another name is checked
    // again; under the same name the stored list is returned.
    if (story->checkedAs != label) {
        story->problems = placedProblems(name, label, findStoryProblems(story->settings));
        std::vector<std::string> twice = keysWrittenTwice(name, label);
        story->problems.insert(story->problems.end(), twice.begin(), twice.end());
        // Set last, so a first check cut short by an exception is not taken for a finished one.
        story->checkedAs = label;
    }
    return story->problems;
}

}  // namespace

std::vector<std::string> checkStoryFile(const std::string& name, const std::string& shownAs) {
    std::lock_guard<std::mutex> lock(gStoryMutex);
    return checkHeld(name, shownAs);
}

std::vector<std::string> takeStoryFile(const std::string& name, const std::string& shownAs) {
    std::lock_guard<std::mutex> lock(gStoryMutex);
    // Check and copy happen under one lock, so no other thread can replace gStory between them.
    std::vector<std::string> problems = checkHeld(name, shownAs);
    // A sound check leaves gStory holding what it checked.
    if (problems.empty() && gStory) gTaken = gStory->settings;
    return problems;
}

// gStory stays, so the next getSettings needs no new parse if the file is unchanged.
void forgetTakenStory() {
    std::lock_guard<std::mutex> lock(gStoryMutex);
    gTaken.reset();
}

// The class picks the array and decides which parts of the code count. A kClassTmeet code with
// character 3, branch 2 and index 0 reads "tmeet"[2][2][0]; thread and end posts ignore the
// branch, and a first tmeet ignores the index as well.
const eng::Value& storyEntry(const eng::Value& settings, const std::string& code) {
    if (!isWholeCode(code)) return eng::Value::null();
    int c = getCharaId(code), b = getBranchId(code), i = getTmeetIndex(code);
    switch (getClassId(code)) {
    case kClassTmeet: return perFollower(settings, "tmeet", c)[b][i];
    case kClassMob: return settings["tmeet_mob"][c - kFirstMob][i];
    case kClassThread: return perFollower(settings, "branch_tmeet", c)[i];
    case kClassReply: return perFollower(settings, "branch", c)[b][i];
    case kClassSpecial: return perFollower(settings, "special_tmeet", c)[b][i];
    case kClassEnd: return perFollower(settings, "end_tmeet", c)[i];
    case kClassEndMob: return perFollower(settings, "end_tmeet_mob", c)[i];
    case kClassFirst: return perFollower(settings, "first_tmeet", c);
    case kClassDetail:
    case kClassDetailMob: return perFollower(settings, "detail_tmeet", c)[b][i];
    // The character part counts entries from 1 here, in the same array that adTmeets returns
    // whole.
    case kClassAd: return perFollower(settings, "tmeet_ad", c);
    default: return eng::Value::null();
    }
}

const eng::Value& firstTmeet(const eng::Value& settings, int follower) {
    return perFollower(settings, "first_tmeet", follower);
}
// Stages count from 0, unlike followers: follower 2, stage 0 is "tmeet"[1][0].
const eng::Value& tmeetStage(const eng::Value& settings, int follower, int stage) {
    return perFollower(settings, "tmeet", follower)[stage];
}
const eng::Value& mobTmeets(const eng::Value& settings, int mob) { return settings["tmeet_mob"][mob - kFirstMob]; }
const eng::Value& endTmeets(const eng::Value& settings, int follower) {
    return perFollower(settings, "end_tmeet", follower);
}
// Indexed by follower, not by mob, although the posts are stored under a mob key.
const eng::Value& endMobTmeets(const eng::Value& settings, int follower) {
    return perFollower(settings, "end_tmeet_mob", follower);
}
const eng::Value& specialGroups(const eng::Value& settings, int follower) {
    return perFollower(settings, "special_tmeet", follower);
}
const eng::Value& specialGroup(const eng::Value& settings, int follower, int specialId) {
    return specialGroups(settings, follower)[specialId];
}
const eng::Value& detailGroup(const eng::Value& settings, int follower, int detailId) {
    return perFollower(settings, "detail_tmeet", follower)[detailId];
}
const eng::Value& adTmeets(const eng::Value& settings) { return settings["tmeet_ad"]; }

const eng::Value& threadPost(const eng::Value& settings, int follower, int replyId) {
    return perFollower(settings, "branch_tmeet", follower)[replyId];
}
const eng::Value& choiceSet(const eng::Value& settings, int follower, int branchId) {
    return perFollower(settings, "branch", follower)[branchId];
}
// Only the follower counts from 1: follower 2, branch 5, position 1 is "branch"[1][5][1].
const eng::Value& choice(const eng::Value& settings, int follower, int branchId, int position) {
    return choiceSet(settings, follower, branchId)[position];
}
// The key itself is tested because 0 is a valid set index, so a number could not stand for "no
// choices".
std::optional<int> nextBranchId(const eng::Value& post) {
    if (!post.has("branch_id")) return std::nullopt;
    return post["branch_id"].asInt();
}

float startGauge(const eng::Value& settings, int follower) {
    return perFollower(settings, "gauge", follower).asFloat();
}
std::string followerName(const eng::Value& settings, int follower) {
    return followerText(settings, "name", follower);
}
std::string followerAccountId(const eng::Value& settings, int follower) {
    return followerText(settings, "id", follower);
}
std::string mobName(const eng::Value& settings, int mob) {
    return settings["name_mob"][mob - kFirstMob].asString();
}
std::string mobAccountId(const eng::Value& settings, int mob) {
    return settings["id_mob"][mob - kFirstMob].asString();
}
std::string profileText(const eng::Value& settings, int follower) {
    return followerText(settings, "profile", follower);
}
std::string homeProfileText(const eng::Value& settings, int follower) {
    return followerText(settings, "home_profile", follower);
}
std::string normalEndText(const eng::Value& settings, int follower) {
    return followerText(settings, "normal_end", follower);
}
std::string newsHeadline(const eng::Value& settings, int item) { return settings["news"][item - 1].asString(); }
std::string newsBody(const eng::Value& settings, int item) { return settings["news_body"][item - 1].asString(); }
std::string hintText(const eng::Value& settings, int index) { return settings["hints"][index].asString(); }
std::string fireEndPost(const eng::Value& settings, int follower) {
    const eng::Value& post = settings["fire_end"][follower - 1];
    // The type is tested, not the length: an empty string in "fire_end" is used as it is, and only
    // a missing or non-text entry falls back.
    return post.isString() ? post.asString() : firstTmeet(settings, follower)["tmeet"].asString();
}
std::string trueEndPage(const eng::Value& settings, int page) { return settings["true_end"][page].asString(); }
std::string dialogText(const eng::Value& settings, const std::string& name) {
    return settings["dialog"][name].asString();
}
std::string gameOverText(const eng::Value& settings, int type) {
    char name[32];
    // Pads to two digits: type 3 looks up "game_over03", type 12 "game_over12".
    std::snprintf(name, sizeof name, "game_over%02d", type);
    return dialogText(settings, name);
}
std::string noticeFormat(const eng::Value& settings) { return settings["notice"].asString(); }
// Test the optional, not the number: "+00:00" gives 0, which pins the hours to UTC, while none
// leaves them to the player's zone.
std::optional<int> noticeZone(const eng::Value& settings) {
    if (!settings.has("notice_zone")) return std::nullopt;
    return parseZoneOffset(settings["notice_zone"].asString());
}

std::optional<int> parseZoneOffset(const std::string& text) {
    // The cast matters: isdigit is undefined for negative values, which bytes of non-ASCII text
    // can be where char is signed.
    auto digits = [&](size_t at) { return std::isdigit(static_cast<unsigned char>(text[at])) != 0; };
    // The length is tested first, so every index used below exists.
    if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') return std::nullopt;
    if (!digits(1) || !digits(2) || !digits(4) || !digits(5)) return std::nullopt;
    int hours = (text[1] - '0') * 10 + (text[2] - '0'), minutes = (text[4] - '0') * 10 + (text[5] - '0');
    // "+14:00" passes and "+14:30" does not; the same limit holds west of UTC.
    if (hours > 14 || minutes > 59 || (hours == 14 && minutes > 0)) return std::nullopt;
    int seconds = hours * 3600 + minutes * 60;
    // The sign covers the minutes too: "-03:30" is 3 * 3600 + 30 * 60 = 12600, returned as -12600.
    return text[0] == '-' ? -seconds : seconds;
}

std::string blockHomeFormat(const eng::Value& settings) { return settings["other_text"]["block_home"].asString(); }
std::string shareText(const eng::Value& settings) { return settings["share"]["base"].asString(); }
std::string packageName(const eng::Value& settings) { return settings["app"]["PACKAGE_NAME"].asString(); }

// One pass over the format; `arg` is copied in and never scanned, so signs inside it stay: "100%%
// %s" with "A%s" gives "100% A%s".
std::string formatStoryText(const std::string& format, const std::string& arg) {
    std::string out;
    // Only the first "%s" is filled; a later one is copied as written.
    bool filled = false;
    for (size_t i = 0; i < format.size(); ++i) {
        // The '\0' stands in past the end, so a lone "%" as the last character is kept.
        char next = i + 1 < format.size() ? format[i + 1] : '\0';
        // Tested before "%s" and skips both signs, so "%%s" comes out as a literal "%s" and does
        // not use up `arg`.
        if (format[i] == '%' && next == '%') {
            out += '%';
            ++i;
        } else if (format[i] == '%' && next == 's' && !filled) {
            out += arg;
            filled = true;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

}  // namespace state
