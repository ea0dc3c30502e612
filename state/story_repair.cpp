/*
 * Trims the saved reply threads and the timeline to codes whose story entry is a map. A thread is
 * cut at its first missing line, while the timeline loses just the missing posts and closes the
 * gaps. The two functions work independently, each writing straight to the store.
 */
#include "state/story_repair.hpp"

#include "state/keys.hpp"
#include "state/story_data.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"

namespace state {

namespace {

constexpr int kFollowers = 7;

bool storyHolds(const eng::Value& settings, const std::string& code) { return storyEntry(settings, code).isMap(); }

}  // namespace

std::vector<MovedThread> keepPlaceInStory(eng::Store& store, const eng::Value& settings) {
    std::vector<MovedThread> moved;
    for (int f = 1; f <= kFollowers; ++f) {
        int count = replyLineCount(store, f);
        int kept = 0;
        while (kept < count && storyHolds(settings, get(store, keys::replyLine(f, kept)))) ++kept;
        // Of five lines with the third missing, two are kept and three dropped, even if the last
        // two still exist. An empty thread leaves here, before the opening post rule.
        if (kept == count) continue;
        // The opening post always stays: a released follower's thread is never empty.
        if (kept == 0) kept = 1;
        for (int i = kept; i < count; ++i) erase(store, keys::replyLine(f, i));
        set(store, keys::replyLineIndex(f), kept);
        // A reply that has left the thread is no longer answered.
        if (getClassId(get(store, keys::replyLine(f, kept - 1))) != kClassReply) set(store, keys::replyTime(f), 0);
        moved.push_back({f, kept, count - kept});
    }
    return moved;
}

int droppedTimelinePosts(eng::Store& store, const eng::Value& settings) {
    int count = timeLineCount(store), kept = 0;
    for (int i = 0; i < count; ++i) {
        std::string code = get(store, keys::timeLine(i));
        if (!storyHolds(settings, code)) continue;
        // kept never exceeds i, so this overwrites no line still to be read.
        if (kept != i) set(store, keys::timeLine(kept), code);
        ++kept;
    }
    for (int i = kept; i < count; ++i) erase(store, keys::timeLine(i));
    if (kept != count) set(store, keys::timeLineIndex, kept);
    return count - kept;
}

}  // namespace state
