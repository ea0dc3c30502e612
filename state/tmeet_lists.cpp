/*
 * Keeps the timeline and the reply threads as numbered store entries beside a stored count. Reads,
 * appends and restarts take their length from storedCount, which checks that count against the
 * entries present. An append writes its entry at that position and then the count, so it also puts
 * a damaged count right.
 */
#include "state/tmeet_lists.hpp"

#include <set>
#include <utility>

#include "engine/log.hpp"
#include "state/keys.hpp"
#include "state/time_line_index.hpp"

namespace state {

namespace {

// Normally one lookup, of the last entry, settles it. With a count of 9 but only entries 0 to 4
// and 6 stored, the walk stops at the gap and answers 5; a negative count answers 0.
template <class Entry>
int storedCount(const eng::Store& store, const Key<int>& count, Entry entry) {
    int n = get(store, count);
    if (n == 0 || (n > 0 && store.has(entry(n - 1).name))) return n;
    int stored = 0;
    while (stored < n && store.has(entry(stored).name)) ++stored;
    static std::set<std::pair<std::string, int>> told;  // a walk runs every tick: one line per damage
    if (told.emplace(count.name, n).second)
        eng::log("save: \"%s\" says %d entries but %d are stored; going by what is stored", count.name.c_str(), n,
                 stored);
    return stored;
}

}  // namespace

int timeLineCount(const eng::Store& store) { return storedCount(store, keys::timeLineIndex, keys::timeLine); }

int replyLineCount(const eng::Store& store, int follower) {
    return storedCount(store, keys::replyLineIndex(follower), [follower](int p) { return keys::replyLine(follower, p); });
}

int appendTimeLine(eng::Store& store, const std::string& code) {
    int n = timeLineCount(store);
    // Read before the write: the index takes the new entry in only if it stood at this revision,
    // and is otherwise rebuilt at its next use.
    uint64_t before = store.familyRevision("time_line");
    set(store, keys::timeLine(n), code);
    set(store, keys::timeLineIndex, n + 1);
    TimeLineIndex::appended(store, n, code, before);  // the index of the timeline keeps up
    return n;
}

int appendReplyLine(eng::Store& store, int follower, const std::string& code) {
    int n = replyLineCount(store, follower);
    set(store, keys::replyLine(follower, n), code);
    set(store, keys::replyLineIndex(follower), n + 1);
    return n;
}

std::string lastReplyLine(const eng::Store& store, int follower) {
    int n = replyLineCount(store, follower);
    return n > 0 ? get(store, keys::replyLine(follower, n - 1)) : std::string();
}

void restartReplyList(eng::Store& store, int follower) {
    int n = replyLineCount(store, follower);
    // Of 4 lines, 1 to 3 go. Left in place, they could be counted again if the stored count were
    // damaged.
    for (int i = 1; i < n; ++i) erase(store, keys::replyLine(follower, i));
    set(store, keys::replyLineIndex(follower), 1);
}

}  // namespace state
