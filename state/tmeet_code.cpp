/*
 * Builds post codes from their ids, cuts them back into fields by fixed offsets, and answers
 * questions about a post from those fields. The parsers go through numberAt or textAt, which turn
 * away a text that is too short before cutting it. Building and parsing share one layout, so a
 * change to a field's width has to be made in the formats, the offsets and the minimum length
 * together. The predicates set the fields against the store, the story or a list.
 */
#include "state/tmeet_code.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "state/keys.hpp"
#include "state/story_data.hpp"

namespace state {

namespace {

constexpr size_t kDateAt = 0, kDateWidth = 5;
// In "03/07" "02" "03" "04" "001" "1" followed by the post time, chara is 2, class 3, branch 4 and
// index 1. The tmeet number spans those four fields, 2 + 2 + 2 + 3 = 9 characters, here
// "020304001".
constexpr size_t kCharaAt = 5, kClassAt = 7, kBranchAt = 9, kIndexAt = 11, kViewAt = 14, kPostAt = 15;
constexpr size_t kTmeetNoWidth = 9;

// The field is cut out first, so the conversion cannot run on into the next field.
int64_t numberAt(const std::string& code, size_t at, size_t width) {
    // Without this, substr would throw for an offset past the end of a short text.
    if (!isWholeCode(code)) return 0;
    return std::strtoll(code.substr(at, width).c_str(), nullptr, 10);
}

int fieldAt(const std::string& code, size_t at, size_t width) { return int(numberAt(code, at, width)); }

std::string textAt(const std::string& code, size_t at, size_t width) {
    return isWholeCode(code) ? code.substr(at, width) : std::string();
}

}  // namespace

bool isWholeCode(const std::string& code) { return code.size() >= kTmeetCodeMinLength; }

std::string getDateString(const eng::Clock& clock) {
    std::time_t now = std::time_t(clock.now());
    std::tm local{};
    localtime_r(&now, &local);
    char buf[16];
    // tm_mon counts from 0, so January needs the + 1.
    std::snprintf(buf, sizeof buf, "%02d/%02d", local.tm_mon + 1, local.tm_mday);
    return buf;
}

// The widths are minimums: a value too large for its field is not cut but pushes every later field
// along. Ids must stay within 0 to 99, the index within 0 to 999, the view flag at one digit and
// the date at five characters.
std::string buildTmeetCode(const std::string& date, int charaId, int classId, int branchId,
                           int tmeetIndex, int viewFlag, int64_t postSec) {
    // "%s%02d%02d%02d%03d%d%s" with the post time already in decimal
    return date + buildTmeetNo(charaId, classId, branchId, tmeetIndex) + std::to_string(viewFlag) +
           std::to_string(postSec);
}

std::string newTmeetCode(const eng::Clock& clock, int charaId, int classId, int branchId, int tmeetIndex) {
    return buildTmeetCode(getDateString(clock), charaId, classId, branchId, tmeetIndex, 1, clock.now());
}

std::string buildTmeetNo(int charaId, int classId, int branchId, int tmeetIndex) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d%03d", charaId, classId, branchId, tmeetIndex);
    return buf;
}

// Taken apart and built anew, so number and post time stay the same. A text too short to be a code
// gives eleven zeros, which is still too short to be one.
std::string withdrawnCode(const std::string& code) {
    return buildTmeetCode(getTlDate(code), getCharaId(code), getClassId(code), getBranchId(code),
                          getTmeetIndex(code), 0, getTmeetPostSec(code));
}

std::string getTlDate(const std::string& code) { return textAt(code, kDateAt, kDateWidth); }
std::string getTmeetNo(const std::string& code) { return textAt(code, kCharaAt, kTmeetNoWidth); }
int getCharaId(const std::string& code) { return fieldAt(code, kCharaAt, 2); }
int getClassId(const std::string& code) { return fieldAt(code, kClassAt, 2); }
int getBranchId(const std::string& code) { return fieldAt(code, kBranchAt, 2); }
int getTmeetIndex(const std::string& code) { return fieldAt(code, kIndexAt, 3); }
int getViewFlag(const std::string& code) { return fieldAt(code, kViewAt, 1); }
// Skips fieldAt and its narrowing to int, which could not hold times past 2147483647.
int64_t getTmeetPostSec(const std::string& code) { return numberAt(code, kPostAt, std::string::npos); }

bool isScorvane(const eng::Store& store, const eng::Value& settings, const std::string& code) {
    if (!get(store, keys::followerFireNow(getCharaId(code)))) return false;
    switch (getClassId(code)) {
    case kClassTmeet:
    case kClassEnd:
    case kClassFirst:
    case kClassDetail: return true;
    case kClassSpecial: return !storyEntry(settings, code).has("mob_id");  // a mob's special stays
    default: return false;
    }
}

bool isAfterFollowerReset(const eng::Store& store, const std::string& code) {
    int restart = get(store, keys::followerInitTime(getCharaId(code)));
    // A restart time below 1 lets every post through. With a restart at 1000, a post at 1000 fails
    // and one at 1001 passes.
    return restart < 1 || restart < getTmeetPostSec(code);
}

bool isMapExsists(const eng::Value& list, const std::string& code) {
    if (!isWholeCode(code)) return false;
    // Date, view flag and post time are left out of the comparison, so a withdrawn code still
    // matches the visible one it came from.
    std::string number = getTmeetNo(code);
    for (const eng::Value& entry : list.asArray()) {
        std::string other = entry.asString();
        if (isWholeCode(other) && getTmeetNo(other) == number) return true;
    }
    return false;
}

}  // namespace state
