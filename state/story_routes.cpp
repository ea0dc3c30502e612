/*
 * Explores every state one follower's story can reach and keeps what was seen on the way, so the
 * accessors only look up answers. The constructor does all the work: it takes the start gauge and
 * the opening set, runs the same search once for either end, then walks the thread again for the
 * reply counts. Both searches add to the shared sets, gauge ranges and dead ends, while each keeps
 * its own arrivals, from which routeTo walks a route back. Ids read from the story are used as
 * indexes without a check here, so the story has to be sound beforehand.
 */
#include "state/story_routes.hpp"

#include <algorithm>
#include <deque>

#include "state/story_data.hpp"

// Sections: the game's rules · the search · routes

namespace state {

namespace {

using eng::Value;

// A missing key counts as false; has() is asked first so that the key is read only when it is
// there.
bool isTrue(const Value& choice, const char* key) { return choice.has(key) && choice[key].asBool(); }
// The pick tests "block" before "end": a choice with both blocks.
bool isBlock(const Value& choice) { return isTrue(choice, "block"); }
bool isEnd(const Value& choice) { return !isBlock(choice) && isTrue(choice, "end"); }

// An empty range becomes g to g; after that its ends only move outward, so 40, 70, 55 gives 40 to
// 70.
void widen(std::optional<std::pair<double, double>>& range, double g) {
    if (!range) range = std::make_pair(g, g);
    range->first = std::min(range->first, g);
    range->second = std::max(range->second, g);
}

struct Stage {
    int from, to, group;  // replies from..to (inclusive) post from this group of "tmeet"
};

}  // namespace

// ---- The game's rules

double nextFireGauge(double gauge, int fireFlag) {
    // 58.9 with flag 1 becomes 58, then 60. The result is whole from here on, which lets gauges
    // serve as exact map keys in the search.
    int g = int(gauge);
    if (fireFlag == 0) g -= 5;
    else if (fireFlag == 1) g += 2;
    else if (fireFlag == 2) g += 5;
    // 98 with flag 2 makes 103 and is held at 100; 3 with flag 0 makes -2 and is held at 0.
    if (g >= 101) return 100;
    if (g < 0) return 0;
    return g;
}

int tmeetStageFor(int follower, int replies) {
    static const std::vector<Stage> kStages[8] = {
        {},
        {{0, 5, 0}, {6, 10, 1}, {13, 17, 2}},
        {{0, 10, 0}, {11, 19, 1}},
        {{0, 4, 0}, {5, 9, 1}, {10, 14, 2}, {17, 18, 2}},
        {{0, 5, 0}, {7, 8, 1}, {9, 18, 2}},
        {{0, 4, 0}, {5, 12, 1}, {15, 18, 2}},
        {},  // follower 6 writes mail and never posts
        {{0, 5, 0}, {6, 8, 1}},
    };
    if (follower < 1 || follower > 7) return -99;
    // Counts between two ranges match none: follower 3 posts from group 2 at 14 replies, from
    // nothing at 15 and 16, and from group 2 again at 17.
    for (const Stage& s : kStages[follower])
        if (replies >= s.from && replies <= s.to) return s.group;
    return -99;
}

int releaseBranchOf(int follower) {
    static const int kRelease[8] = {-1, 3, 2, 10, 6, -1, -1, -1};
    return follower >= 1 && follower <= 7 ? kRelease[follower] : -1;
}

// ---- The search

StoryRoutes::StoryRoutes(const Value& story, int follower)
    : mChoices(story["branch"][follower - 1]), mThread(story["branch_tmeet"][follower - 1]),
      mReplyCounts(kReplyCountCap + 1, false) {
    mStart = story["gauge"][follower - 1].asDouble();
    mPostsReached.insert(0);
    if (auto opening = nextBranchId(mThread[0])) mOpening = *opening;
    // With no opening set neither search runs: both routes are none, no set or reply count is
    // reached, and post 0 is the one post reached.
    if (mOpening < 0) return;
    search(mNormal);
    search(mFlaming);
    countReplies();
}

// Breadth-first over (choice set, gauge): a block stops the story, an end choice ends it by the
// gauge it is picked at, every other pick moves the gauge and leads on through its answer.
void StoryRoutes::search(Search& search) {
    std::deque<State> queue{{mOpening, mStart}};
    // Position -1 marks the start, where routeTo stops. A thread that loops back to this state
    // cannot replace the mark, because emplace keeps the first arrival.
    search.cameFrom.emplace(queue.front(), Arrival{queue.front(), -1});
    while (!queue.empty()) {
        State s = queue.front();
        queue.pop_front();
        mSetsReached.insert(s.first);
        const Value& set = mChoices[s.first];
        for (int c : pickOrder(set, search.end)) {
            const Value& choice = set[c];
            if (isEnd(choice)) {
                reachEnd(search, s, c);
                // Only this choice is finished; the others of the set are still tried.
                continue;
            }
            int reply = choice["reply_id"].asInt();
            // Recorded before the block test, since the answer to a block counts as shown although
            // the story stops there.
            mPostsReached.insert(reply);
            if (isBlock(choice)) continue;
            auto next = nextBranchId(mThread[reply]);
            if (!next) {
                reachDeadEnd(reply, s.first, c);
                continue;
            }
            State t{*next, nextFireGauge(s.second, choice["fire_flag"].asInt())};
            // A state seen before is not queued again, which ends the search on threads that loop
            // and keeps the earliest, so shortest, way to it.
            if (search.cameFrom.emplace(t, Arrival{s, c}).second) queue.push_back(t);
        }
    }
}

// Ends first, then the hottest choices toward the flaming end, the coolest toward the normal end.
std::vector<int> StoryRoutes::pickOrder(const Value& set, StoryEnd end) const {
    // Choices with flags 0, 2, 1 rank 0, -2, -1 toward the flaming end and are tried in the order
    // 1, 2, 0; an end's -10 puts it before them. Equal ranks stay in story order through the
    // stable sort.
    auto rank = [&](int c) {
        const Value& choice = set[c];
        if (isEnd(choice)) return -10;
        int flag = choice["fire_flag"].asInt();
        return end == StoryEnd::Flaming ? -flag : flag;
    };
    std::vector<int> order;
    for (int c = 0; c < int(set.size()); ++c) order.push_back(c);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank(a) < rank(b); });
    return order;
}

// The ranges take in every gauge, whichever end is being searched for; the second search reaches
// the same states and so widens nothing further. Only `found` depends on the end: a gauge of 60
// counts as flaming, 59 as normal.
void StoryRoutes::reachEnd(Search& search, const State& s, int position) {
    double g = s.second;
    widen(mEndGauges, g);
    std::optional<std::pair<double, double>> range;
    auto key = std::make_pair(s.first, position);
    if (auto it = mEndChoiceGauges.find(key); it != mEndChoiceGauges.end()) range = it->second;
    widen(range, g);
    mEndChoiceGauges[key] = *range;
    bool wanted = (g >= kFlamingGauge) == (search.end == StoryEnd::Flaming);
    if (wanted && !search.found) search.found = Ending{s, position};  // breadth-first: a shortest
}

// One entry per answer: later picks that lead to the same reply are dropped, and with them the
// second search's repeats.
void StoryRoutes::reachDeadEnd(int replyId, int branch, int position) {
    for (const DeadEnd& d : mDeadEnds)
        if (d.replyId == replyId) return;
    mDeadEnds.push_back({replyId, branch, position});
}

// The reply counts a due choice can come after, for the timeline stages: the gauge plays no part.
void StoryRoutes::countReplies() {
    std::set<std::pair<int, int>> seen{{mOpening, 0}};
    std::deque<std::pair<int, int>> queue{{mOpening, 0}};
    while (!queue.empty()) {
        auto [branch, replies] = queue.front();
        queue.pop_front();
        mReplyCounts[size_t(replies)] = true;
        const Value& set = mChoices[branch];
        for (size_t c = 0; c < set.size(); ++c) {
            if (isEnd(set[c]) || isBlock(set[c])) continue;
            auto next = nextBranchId(mThread[set[c]["reply_id"].asInt()]);
            // Counts stop at the cap, so a looping thread runs out of new pairs. The -1 is only a
            // filler: `next` is tested before the pair is inserted.
            std::pair<int, int> t{next.value_or(-1), std::min(replies + 1, kReplyCountCap)};
            if (next && seen.insert(t).second) queue.push_back(t);
        }
    }
}

bool StoryRoutes::repliesReached(int count) const {
    // The last slot stands for 21 or more, so a count of 30 is looked up at 21.
    return count >= 0 && mReplyCounts[size_t(std::min(count, kReplyCountCap))];
}

// ---- Routes

std::optional<std::pair<double, double>> StoryRoutes::endGaugesOf(int branch, int position) const {
    auto it = mEndChoiceGauges.find({branch, position});
    if (it == mEndChoiceGauges.end()) return std::nullopt;
    return it->second;
}

std::optional<std::vector<RoutePick>> StoryRoutes::routeTo(StoryEnd end) const {
    const Search& search = end == StoryEnd::Normal ? mNormal : mFlaming;
    if (!search.found) return std::nullopt;
    const Ending& ending = *search.found;
    std::vector<RoutePick> picks{{ending.at.first, ending.position, ending.at.second, ending.at.second}};
    // Walks back from the end; each state's gauge is what the pick before it left. For gauges 50,
    // 55, 60 the list is built as 60 to 60, 55 to 60, 50 to 55 and then reversed.
    for (State s = ending.at;;) {
        const Arrival& a = search.cameFrom.at(s);
        if (a.position < 0) break;
        picks.push_back({a.from.first, a.position, a.from.second, s.second});
        s = a.from;
    }
    std::reverse(picks.begin(), picks.end());
    return picks;
}

}  // namespace state
