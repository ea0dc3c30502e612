/*
 * Moves a follower's story on and back in the store: the gauge, the two kinds of release, the
 * restart and the taking back of a reply. A thread is a row of line slots plus a count, and the
 * functions here change either or both. None of them flushes, so a caller can group several
 * changes; resolvePick does so with moveFireGauge and releaseChain.
 */
#include "logic/follower_outcomes.hpp"

#include <algorithm>
#include <string>

#include "state/keys.hpp"
#include "state/story_data.hpp"
#include "state/story_routes.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"

namespace keys = state::keys;
using state::get;
using state::set;

namespace logic {

namespace {

// The follower's opening line of the thread: the first answer of the story.
std::string firstLine(const eng::Clock& clock, int follower) {
    return state::newTmeetCode(clock, follower, state::kClassThread, 0, 0);
}

// An answer's special tmeets leave the timeline: for each, the newest entry of the follower with
// that tmeet number is withdrawn in place (view flag 0, everything else kept).
void withdrawSpecialTmeets(eng::Store& store, int follower, const eng::Value& answer) {
    if (!answer.has("special_id")) return;
    int id = answer["special_id"].asInt(), count = answer["special_count"].asInt();
    int entries = state::timeLineCount(store);
    for (int j = 0; j < count; ++j) {
        std::string wanted = state::buildTmeetNo(follower, state::kClassSpecial, id, j);
        // Searches from the newest entry down and stops at the first match, so an older copy of
        // the same tmeet stays as it is. Withdrawing rewrites the entry in its own slot, which
        // keeps the count read above valid for the whole loop.
        for (int k = entries - 1; k >= 0; --k) {
            std::string code = get(store, keys::timeLine(k));
            if (state::getCharaId(code) != follower || state::getTmeetNo(code) != wanted) continue;
            set(store, keys::timeLine(k), state::withdrawnCode(code));
            break;
        }
    }
}

}  // namespace

// ---- the fire gauge

GaugeMove moveFireGauge(eng::Store& store, int follower, int fireFlag) {
    GaugeMove move;
    move.from = get(store, keys::followerFireGauge(follower));
    move.to = float(state::nextFireGauge(move.from, fireFlag));
    set(store, keys::followerFireGauge(follower), move.to);
    return move;
}

// From 42.5 toward 44 the steps give 43.5, then 44; once there, the difference is 0 and the bar
// rests.
float fireGaugeStep(float shown, float target) { return shown + std::clamp(target - shown, -1.0f, 1.0f); }

// ---- releases

int chainReleaseOf(int follower, int branchId) {
    int release = state::releaseBranchOf(follower);
    // The test for 0 or more keeps a negative release branch from matching a negative branchId.
    return release >= 0 && release == branchId ? follower + 1 : 0;
}

int releaseChain(eng::Store& store, const eng::Clock& clock, int follower, int branchId) {
    int d = chainReleaseOf(follower, branchId);
    // The release flag outlives a restart, so reaching the branch again must stop here, or the
    // next follower would get a second opening line and first tmeet.
    if (d == 0 || get(store, keys::followerRelease(d))) return 0;
    state::appendReplyLine(store, d, firstLine(clock, d));
    state::appendTimeLine(store, state::newTmeetCode(clock, d, state::kClassFirst, 0, 0));
    set(store, keys::followerRelease(d), true);
    set(store, keys::timelineBadge, true);
    set(store, keys::headerBackBadge, true);
    return d;
}

bool releaseOutOfTurn(eng::Store& store, const eng::Clock& clock, int follower) {
    // The talk-list flag tested here is set below, which makes this happen once. The opening line
    // goes straight into slot 0 with a count of 1, whatever the thread held before.
    if (follower == 0 || get(store, keys::followerAddTalklist(follower))) return false;
    set(store, keys::replyLine(follower, 0), firstLine(clock, follower));
    set(store, keys::replyLineIndex(follower), 1);
    set(store, keys::followerRelease(follower), true);
    set(store, keys::timelineBadge, true);
    set(store, keys::followerAddTalklist(follower), true);
    set(store, keys::headerBackBadge, true);
    return true;
}

// ---- the ways back

void restartStory(eng::Store& store, const eng::Value& settings, const eng::Clock& clock, int f) {
    set(store, keys::followerBlock(f), false);
    set(store, keys::followerClearNow(f), false);
    set(store, keys::followerFireNow(f), false);
    set(store, keys::followerFireGauge(f), state::startGauge(settings, f));
    state::restartReplyList(store, f);
    set(store, keys::followerInitTime(f), int(clock.now()));
}

TakeBack takeBackReply(eng::Store& store, const eng::Value& settings, int f) {
    TakeBack back;
    int n = state::replyLineCount(store, f);
    std::string last = get(store, keys::replyLine(f, n - 1));
    const bool answered = state::getClassId(last) != state::kClassReply;  // then the answer goes too
    back.kept = answered ? n - 2 : n - 1;
    // Opening line, reply and answer (n = 3) leave 1, as do opening line and reply (n = 2). The
    // opening line alone is no reply either, so n = 1 gives -1 and nothing is taken.
    if (back.kept < 1) {
        back.kept = n;
        return back;
    }
    if (answered) withdrawSpecialTmeets(store, f, state::threadPost(settings, f, state::getTmeetIndex(last)));
    set(store, keys::replyLineIndex(f), back.kept);
    set(store, keys::followerBlock(f), false);
    back.taken = true;
    std::string opened = get(store, keys::replyLine(f, back.kept - 1));  // the line the reply answered
    // The line now last offered the choice set the reply was picked from, so its post names the
    // set to show again.
    back.branch = state::nextBranchId(state::threadPost(settings, f, state::getTmeetIndex(opened)));
    return back;
}

}  // namespace logic
