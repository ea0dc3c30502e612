#include "state/tmeet_lists.hpp"

#include "state/keys.hpp"
#include "state/time_line_index.hpp"

namespace state {

int appendTimeLine(eng::Store& store, const std::string& code) {
    int n = get(store, keys::timeLineIndex);
    uint64_t before = store.familyRevision("time_line");
    set(store, keys::timeLine(n), code);
    set(store, keys::timeLineIndex, n + 1);
    TimeLineIndex::appended(store, n, code, before);  // the index of the timeline keeps up
    return n;
}

int appendReplyLine(eng::Store& store, int follower, const std::string& code) {
    int n = get(store, keys::replyLineIndex(follower));
    set(store, keys::replyLine(follower, n), code);
    set(store, keys::replyLineIndex(follower), n + 1);
    return n;
}

std::string lastReplyLine(const eng::Store& store, int follower) {
    int n = get(store, keys::replyLineIndex(follower));
    return n > 0 ? get(store, keys::replyLine(follower, n - 1)) : std::string();
}

void restartReplyList(eng::Store& store, int follower) {
    int n = get(store, keys::replyLineIndex(follower));
    for (int i = 1; i < n; ++i) erase(store, keys::replyLine(follower, i));
    set(store, keys::replyLineIndex(follower), 1);
}

}  // namespace state
