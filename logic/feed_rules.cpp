/*
 * Decides when the timeline gets a new post, who writes it and which entries are visible. feedTick
 * runs the countdown, and addTimeLineTmeet draws a kind of author, then an author and a text, and
 * appends the resulting code. Two other paths append without a random draw: a follower's first
 * tmeet is posted again once it has sunk out of view, and a release posts a follower's special
 * tmeets. All lasting state is in the store, where the newest entry has the highest position, so
 * readers walk down from the end.
 */
#include "logic/feed_rules.hpp"

#include "state/follower_state.hpp"
#include "state/keys.hpp"
#include "state/story_data.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"

namespace logic {

// Out of 100 remainders, 0 to 59 give a follower, 60 to 94 a mob and 95 to 99 a promotion, so 60,
// 35 and 5 percent. A draw of 1234 leaves 34: a follower.
FeedKind feedKind(uint32_t draw) {
    uint32_t r = draw % 100;
    if (r < 60) return FeedKind::Follower;
    if (r < 95) return FeedKind::Mob;
    return FeedKind::Promotion;
}

namespace {

constexpr int kFeedInterval = 30;  // seconds between two posts

// A visible entry at the top of the timeline, dated and timed now.
std::string postToTimeLine(eng::Store& store, const eng::Clock& clock, int chara, int classId, int branch,
                           int index) {
    std::string code = state::newTmeetCode(clock, chara, classId, branch, index);
    state::appendTimeLine(store, code);
    store.flush();
    return code;
}

// A fresh draw among the list's elements; -1 for an empty list.
int drawIndex(eng::Clock& clock, const eng::Value& list) {
    // Tested before the draw: a remainder by zero is undefined, and an empty list uses up no
    // random number.
    if (list.size() == 0) return -1;
    return int(clock.random() % uint32_t(list.size()));
}

// A released follower's post: after its normal end one of its end tmeets, else one of its current
// stage.
FeedPost postFollowerTmeet(eng::Store& store, const eng::Value& settings, eng::Clock& clock,
                           const PostingStage& stageOf) {
    // Author 0 with an empty code tells the caller that nothing was posted.
    const FeedPost none{FeedKind::Follower, 0, {}};
    int g = state::randomFollowerId(store, clock);
    if (g == 0) return none;
    if (state::get(store, state::keys::followerClearNow(g))) {
        int i = drawIndex(clock, state::endTmeets(settings, g));
        if (i < 0) return none;  // no tmeets after this follower's end
        return {none.kind, g, postToTimeLine(store, clock, g, state::kClassEnd, 0, i)};
    }
    int stage = stageOf(g);
    // -99 is the stage function's answer for no stage to post from. Any other value picks the list
    // and is also written into the code as its branch.
    if (stage == -99) return none;
    int i = drawIndex(clock, state::tmeetStage(settings, g, stage));
    if (i < 0) return none;
    return {none.kind, g, postToTimeLine(store, clock, g, state::kClassTmeet, stage, i)};
}

FeedPost postMobTmeet(eng::Store& store, const eng::Value& settings, eng::Clock& clock) {
    int m = state::randomMobFollowerId(store, clock);
    // No mob to choose and a mob without tmeets both end as -1, so one check covers them.
    int i = m ? drawIndex(clock, state::mobTmeets(settings, m)) : -1;
    if (i < 0) return {FeedKind::Mob, 0, {}};
    return {FeedKind::Mob, m, postToTimeLine(store, clock, m, state::kClassMob, 0, i)};
}

// Promotion accounts are numbered from 1: element i posts as account i + 1.
FeedPost postPromotion(eng::Store& store, const eng::Value& settings, eng::Clock& clock) {
    int i = drawIndex(clock, state::adTmeets(settings));
    if (i < 0) return {FeedKind::Promotion, 0, {}};
    return {FeedKind::Promotion, i + 1, postToTimeLine(store, clock, i + 1, state::kClassAd, 0, i)};
}

// An entry must pass all four tests. One that fails stays in the store and is merely left out of
// the view.
bool isShownEntry(const eng::Store& store, const eng::Value& settings, const std::string& code) {
    return !state::isScorvane(store, settings, code) && !state::isBlocked(store, state::getCharaId(code)) &&
           state::getViewFlag(code) != 0 && state::isAfterFollowerReset(store, code);
}

// Walks down from the newest entry; true: the follower's first tmeet has dropped out of sight.
bool firstTmeetOutOfSight(const eng::Store& store, int follower) {
    // k counts the entries passed so far whose author is not blocked. The answer is true only on
    // reaching an entry beyond kTimelineShown of those, so a timeline that ends sooner gives
    // false, even if it holds no first tmeet of this follower.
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

FeedTick feedTick(eng::Store& store) {
    using namespace state;
    // Until the tutorial has ended the countdown stands still.
    if (!get(store, keys::tutorialEnd)) return {};
    int left = get(store, keys::tlTmeetTime);
    // The interval counts calls: after a reset to 30, the 29th call stores 1 and the 30th posts
    // and resets. A stored 0 or less posts at once.
    bool post = left - 1 <= 0;
    set(store, keys::tlTmeetTime, post ? kFeedInterval : left - 1);
    return {post, true};
}

// Reading the flag also clears it, so one return to the foreground is reported to one caller only.
bool takeForegroundReturn(eng::Store& store) {
    if (!state::get(store, state::keys::willEnterForeground)) return false;
    state::set(store, state::keys::willEnterForeground, false);
    return true;
}

FeedPost addTimeLineTmeet(eng::Store& store, const eng::Value& settings, eng::Clock& clock,
                          const PostingStage& stageOf) {
    // The kind is drawn first, and the chosen helper then draws from the same clock. If that kind
    // has nothing to post, no other kind is tried.
    switch (feedKind(clock.random())) {
    case FeedKind::Follower: return postFollowerTmeet(store, settings, clock, stageOf);
    case FeedKind::Mob: return postMobTmeet(store, settings, clock);
    case FeedKind::Promotion: break;
    }
    return postPromotion(store, settings, clock);
}

// Handles one follower per call. The repeated tmeet is the newest entry again, so an unblocked
// follower is back in view and the next call can move on to another.
ThroughTmeet addThroughTmeet(eng::Store& store, const eng::Clock& clock) {
    using namespace state;
    int f = throughTmeetFollower(store);
    if (f == 0) return {};
    std::string code = newTmeetCode(clock, f, kClassFirst, 0, 0);
    appendTimeLine(store, code);
    set(store, keys::timelineBadge, true);
    set(store, keys::headerBackBadge, true);
    store.flush();
    return {f, code};
}

std::vector<std::string> releaseSpecialTmeet(eng::Store& store, const eng::Value& settings, const eng::Clock& clock,
                                             int follower) {
    std::vector<std::string> posted;
    const eng::Value& groups = state::specialGroups(settings, follower);
    if (groups.size() == 0) return posted;
    // Only the last group is posted. With three groups, last is 2 and goes into each code as the
    // branch. The empty check above keeps this from becoming -1.
    int last = int(groups.size()) - 1;
    // Appended in list order, so the group's last element ends up newest.
    for (size_t i = 0; i < groups[last].size(); ++i) {
        posted.push_back(state::newTmeetCode(clock, follower, state::kClassSpecial, last, int(i)));
        state::appendTimeLine(store, posted.back());
    }
    store.flush();
    return posted;
}

MobRelease mobFollowerRelease(eng::Store& store, const eng::Value& settings, const eng::Clock& clock, int follower) {
    MobRelease release{releasedMobs(follower), {}};
    for (int m : release.mobs) state::set(store, state::keys::mobFollowerRelease(m), true);
    // A follower who brings no mobs posts no special tmeets here either.
    if (!release.mobs.empty()) release.posted = releaseSpecialTmeet(store, settings, clock, follower);
    // Still needed after releaseSpecialTmeet, which returns without flushing when the follower has
    // no groups; the mob flags would then be left unflushed.
    store.flush();
    return release;
}

// Returns store positions, not codes, newest first. Hidden entries take no slot: if position 9 is
// hidden, the result runs 10, 8, 7.
std::vector<int> shownTimeLine(const eng::Store& store, const eng::Value& settings) {
    std::vector<int> shown;
    for (int p = state::timeLineCount(store) - 1; p >= 0; --p) {
        if (int(shown.size()) >= kTimelineShown) break;
        if (isShownEntry(store, settings, state::get(store, state::keys::timeLine(p)))) shown.push_back(p);
    }
    return shown;
}

int throughTmeetFollower(const eng::Store& store) {
    // The lowest number that qualifies wins, and follower 6 is never considered. A follower must
    // be released and not yet have the talk list flag set.
    for (int f : {1, 2, 3, 4, 5, 7}) {
        if (!state::get(store, state::keys::followerRelease(f)) || state::get(store, state::keys::followerAddTalklist(f)))
            continue;
        if (firstTmeetOutOfSight(store, f)) return f;
    }
    return 0;
}

const std::vector<int>& releasedMobs(int follower) {
    // Indexed by follower number, with the empty row 0 also serving every number outside 1 to 6.
    // The table is static, so the returned reference stays valid.
    static const std::vector<int> table[] = {{}, {11, 12, 18}, {13}, {14, 19}, {15}, {16}, {17}};
    return follower >= 1 && follower <= 6 ? table[follower] : table[0];
}

}  // namespace logic
