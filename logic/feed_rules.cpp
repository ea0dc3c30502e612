#include "logic/feed_rules.hpp"

#include "state/follower_state.hpp"
#include "state/keys.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"

namespace logic {

FeedKind feedKind(uint32_t draw) {
    uint32_t r = draw % 100;
    if (r < 60) return FeedKind::Follower;
    if (r < 95) return FeedKind::Mob;
    return FeedKind::Promotion;
}

namespace {

bool isShownEntry(const eng::Store& store, const eng::Value& settings, const std::string& code) {
    return !state::isScorvane(store, settings, code) && !state::isBlocked(store, state::getCharaId(code)) &&
           state::getViewFlag(code) != 0 && state::isAfterFollowerReset(store, code);
}

// Walks down from the newest entry; true: the follower's first tmeet has dropped out of sight.
bool firstTmeetOutOfSight(const eng::Store& store, int follower) {
    int k = 0;
    for (int p = state::timeLineCount(store) - 1; p >= 0; --p) {
        std::string code = state::get(store, state::keys::timeLine(p));
        int author = state::getCharaId(code);
        bool blocked = state::isBlocked(store, author);
        if (k < kTimelineShown && !blocked && state::getClassId(code) == state::kClassFirst && author == follower)
            return false;
        if (k >= kTimelineShown) return true;
        if (!blocked) ++k;
    }
    return false;
}

}  // namespace

std::vector<int> shownTimeLine(const eng::Store& store, const eng::Value& settings) {
    std::vector<int> shown;
    for (int p = state::timeLineCount(store) - 1; p >= 0; --p) {
        if (int(shown.size()) >= kTimelineShown) break;
        if (isShownEntry(store, settings, state::get(store, state::keys::timeLine(p)))) shown.push_back(p);
    }
    return shown;
}

int throughTmeetFollower(const eng::Store& store) {
    for (int f : {1, 2, 3, 4, 5, 7}) {
        if (!state::get(store, state::keys::followerRelease(f)) || state::get(store, state::keys::followerAddTalklist(f)))
            continue;
        if (firstTmeetOutOfSight(store, f)) return f;
    }
    return 0;
}

const std::vector<int>& releasedMobs(int follower) {
    static const std::vector<int> table[] = {{}, {11, 12, 18}, {13}, {14, 19}, {15}, {16}, {17}};
    return follower >= 1 && follower <= 6 ? table[follower] : table[0];
}

}  // namespace logic
