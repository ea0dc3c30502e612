// Where a follower's story can go under the game's own rules: from the opening post of the thread,
// through every choice set an answer offers, with the fire gauge moved as a pick moves it, to the
// follower's normal end (an end choice picked below 60) and flaming end (at 60 or more). The
// gauge is a whole number from 0 to 100 after the first pick, so the search over (choice set,
// gauge) is finite; it is breadth-first, so a route found is one of the shortest.
// Used by the story tools (check, graph, route); the story must pass checkStory first.
#pragma once
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "engine/value.hpp"

namespace state {

enum class StoryEnd { Normal, Flaming };

inline constexpr double kFlamingGauge = 60;  // an end picked at this gauge or more goes up in flames
// Reply counts beyond this are counted as this; every posting stage starts below it.
inline constexpr int kReplyCountCap = 21;

// How a pick with that "fire_flag" leaves the gauge: truncated to a whole number, 0 → −5,
// 1 → +2, 2 → +5 (any other value: unchanged), kept within 0 to 100.
double nextFireGauge(double gauge, int fireFlag);

// The timeline posting stage of "tmeet" a follower posts from after that many replies; −99 none.
int tmeetStageFor(int follower, int replies);

// The choice set whose pick releases the next follower (1 → 3, 2 → 2, 3 → 10, 4 → 6); −1 none.
int releaseBranchOf(int follower);

// One pick of a route: choice `position` of "branch"[follower − 1][branch], with the gauge it was
// picked at and the gauge it leaves (the same for an end choice).
struct RoutePick {
    int branch = 0;
    int position = 0;
    double gaugeBefore = 0;
    double gaugeAfter = 0;
};

// An answer reached by an ordinary pick that offers no choice set: the thread stops there.
struct DeadEnd {
    int replyId = 0;   // the answer, "branch_tmeet"[follower − 1][replyId]
    int branch = 0;    // the first pick found that leads to it
    int position = 0;
};

class StoryRoutes {
public:
    StoryRoutes(const eng::Value& story, int follower);

    std::optional<std::vector<RoutePick>> routeTo(StoryEnd end) const;  // a shortest route; none when unreachable
    bool setReached(int branch) const { return mSetsReached.count(branch) > 0; }   // offered on some route
    bool postReached(int replyId) const { return mPostsReached.count(replyId) > 0; }  // shown on some route
    bool repliesReached(int count) const;  // a choice can be due after that many replies (capped)
    // The lowest and highest gauge an end choice can be picked at; none when no end is reached.
    std::optional<std::pair<double, double>> endGauges() const { return mEndGauges; }
    // For a reachable end choice: the lowest and highest gauge it can be picked at.
    std::optional<std::pair<double, double>> endGaugesOf(int branch, int position) const;
    const std::vector<DeadEnd>& deadEnds() const { return mDeadEnds; }
    double startGauge() const { return mStart; }
    int openingBranch() const { return mOpening; }

private:
    using State = std::pair<int, double>;  // (choice set due, gauge)
    struct Arrival {
        State from;
        int position;
    };
    struct Ending {
        State at;
        int position;
    };
    // One breadth-first search for one end, trying the choices that lead toward it first, so that
    // of the shortest routes the one found reads as the story of that end.
    struct Search {
        StoryEnd end;
        std::map<State, Arrival> cameFrom;  // every state reached, with the pick that first reached it
        std::optional<Ending> found;
    };

    void search(Search& s);
    std::vector<int> pickOrder(const eng::Value& set, StoryEnd end) const;
    void reachEnd(Search& search, const State& s, int position);
    void reachDeadEnd(int replyId, int branch, int position);
    void countReplies();

    eng::Value mChoices;  // "branch"[follower − 1] (values share their arrays: no deep copy)
    eng::Value mThread;   // "branch_tmeet"[follower − 1]
    int mOpening = -1;
    double mStart = 0;
    Search mNormal{StoryEnd::Normal, {}, {}}, mFlaming{StoryEnd::Flaming, {}, {}};
    std::set<int> mSetsReached, mPostsReached;
    std::vector<bool> mReplyCounts;
    std::optional<std::pair<double, double>> mEndGauges;
    std::map<std::pair<int, int>, std::pair<double, double>> mEndChoiceGauges;
    std::vector<DeadEnd> mDeadEnds;
};

}  // namespace state
