// Where each author's posts stand in the timeline, and when every entry was posted, so that a
// home page finds its follower's posts without reading every entry of a timeline that never loses
// one. Nothing in it is game state: it is worked out from the store and checked against it on
// every use. A timeline entry written other than by appendTimeLine (a withdrawal, a script's
// `set`, another store) makes it read the whole timeline again the next time it is asked.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/store.hpp"

namespace state {

class TimeLineIndex {
public:
    // The index of the store's timeline, brought up to date.
    static const TimeLineIndex& of(const eng::Store& store);
    // appendTimeLine has written `code` at `position`; `before` is the timeline's family revision
    // before that write. An index that was up to date takes the entry in and stays so.
    static void appended(const eng::Store& store, int position, const std::string& code, uint64_t before);

    int size() const { return int(mPostSec.size()); }
    // The newest position whose post time is below `time`; -1 when there is none.
    int newestPostedBefore(int64_t time) const;
    // The author's entries by tmeet number (the code's characters 5 to 13), oldest position first.
    using Numbers = std::map<std::string, std::vector<int>>;
    const Numbers& postsOf(int chara) const;

private:
    bool current(const eng::Store& store) const;
    void rebuild(const eng::Store& store);
    void add(int position, const std::string& code);

    uint64_t mRevision = 0;       // of the "time_line" family when last brought up to date
    std::vector<int64_t> mPostSec;  // by position
    // Positions whose post time is below that of every newer entry, oldest first (their post times
    // rise with them): the newest entry posted before a time is always one of these.
    std::vector<int> mLows;
    std::unordered_map<int, Numbers> mByChara;
};

}  // namespace state
