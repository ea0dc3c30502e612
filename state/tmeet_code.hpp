// The tmeet code: the short fixed-layout text that names one post, and what the lists store.
//
//   offset 0  width 5  date         "%02d/%02d" month/day, local time
//          5        2  chara id     1-7 a follower, 11-19 a mob, see the classes below
//          7        2  class id     which story array holds the post (TmeetClass)
//          9        2  branch id    second index into that array
//         11        3  tmeet index  last index into that array
//         14        1  view flag    1 visible, 0 withdrawn
//         15  to end   post time    seconds since the epoch
//
// The parsers read a field as the C library reads a decimal number (leading zeros allowed, it
// stops at the first non-digit). A text shorter than 16 characters is not a code: every parser
// then answers its default (empty text or 0) and reads nothing past the text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/clock.hpp"
#include "engine/store.hpp"
#include "engine/value.hpp"

namespace state {

// The kind of post; it selects the story array the code's ids index (see storyEntry).
enum TmeetClass : int {
    kClassTmeet = 0,       // "tmeet"[chara-1][stage][variant]
    kClassMob = 1,         // "tmeet_mob"[chara-11][index]
    kClassThread = 2,      // "branch_tmeet"[chara-1][reply id]
    kClassReply = 3,       // "branch"[chara-1][branch id][choice]
    kClassSpecial = 4,     // "special_tmeet"[chara-1][special id][index]
    kClassEnd = 5,         // "end_tmeet"[chara-1][index]
    kClassEndMob = 6,      // "end_tmeet_mob"[chara-1][index]
    kClassFirst = 7,       // "first_tmeet"[chara-1]
    kClassDetail = 8,      // "detail_tmeet"[chara-1][detail id][index]
    kClassDetailMob = 9,   // the same element, drawn as its "mob_id"
    kClassAd = 10,         // "tmeet_ad"[chara-1]
};

constexpr size_t kTmeetCodeMinLength = 16;
bool isWholeCode(const std::string& code);  // long enough to hold every field

// ---- Building
std::string getDateString(const eng::Clock& clock);  // today as "%02d/%02d" (month, day), local time
std::string buildTmeetCode(const std::string& date, int charaId, int classId, int branchId,
                           int tmeetIndex, int viewFlag, int64_t postSec);
// A visible code dated and timed by the clock now.
std::string newTmeetCode(const eng::Clock& clock, int charaId, int classId, int branchId, int tmeetIndex);
std::string buildTmeetNo(int charaId, int classId, int branchId, int tmeetIndex);  // "%02d%02d%02d%03d"
std::string withdrawnCode(const std::string& code);  // the same code with view flag 0

// ---- Parsing
std::string getTlDate(const std::string& code);   // characters 0-4
std::string getTmeetNo(const std::string& code);  // characters 5-13: chara, class, branch, index
int getCharaId(const std::string& code);
int getClassId(const std::string& code);
int getBranchId(const std::string& code);
int getTmeetIndex(const std::string& code);
int getViewFlag(const std::string& code);
int64_t getTmeetPostSec(const std::string& code);  // to the end of the text, any number of digits

// ---- Predicates
// The post is a flaming follower's own post (the timeline leaves those out): the follower's
// "follower_fire_now%d" is set and the class is 0, 5, 7, 8, or 4 without a "mob_id".
bool isScorvane(const eng::Store& store, const eng::Value& settings, const std::string& code);
// The post was made after its author's last restart (a post in the restart's second is not).
bool isAfterFollowerReset(const eng::Store& store, const std::string& code);
// Some code of the array `list` has the same tmeet number as `code`.
bool isMapExsists(const eng::Value& list, const std::string& code);

}  // namespace state
