/*
 * Turns a pick into stored records and, later, into the follower's answer. resolvePick sorts the
 * choice into a kind, appends the player's line, lets that kind's outcome write its records, then
 * starts the wait and the chain release before one flush. addAnswer gets nothing from the pick
 * directly: it decodes the thread's last line, whose branch and position lead back to the choice
 * and its answer. What the screen has to show is gathered in the outcome structs on the way.
 */
#include "logic/reply_engine.hpp"

#include "logic/follower_outcomes.hpp"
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

constexpr int kTrueEndFollower = 7;
constexpr int kMailFollower = 6;

void postTimeLine(eng::Store& store, const eng::Clock& clock, int follower, int classId, int branchId, int index) {
    state::appendTimeLine(store, state::newTmeetCode(clock, follower, classId, branchId, index));
}

// A group of special tmeets that comes with an answer or an end; it lights the timeline badges.
bool postSpecialTmeets(eng::Store& store, const eng::Clock& clock, int follower, const eng::Value& carrier) {
    if (!carrier.has("special_id")) return false;
    int id = carrier["special_id"].asInt(), count = carrier["special_count"].asInt();
    // A count of 3 posts numbers 0, 1 and 2 under the id. withdrawSpecialTmeets rebuilds the same
    // numbers to find these posts again, so the two loops must stay alike.
    for (int j = 0; j < count; ++j) postTimeLine(store, clock, follower, state::kClassSpecial, id, j);
    set(store, keys::timelineBadge, true);
    set(store, keys::headerBackBadge, true);
    return true;
}

// Reads the lasting fire records, which a restart does not clear, so the five may flame in
// different runs of their stories. storeFlamingEnd must store the current follower's record before
// it asks.
bool allFirstFiveFlamed(const eng::Store& store) {
    for (int f = 1; f <= 5; ++f)
        if (!get(store, keys::followerFire(f))) return false;
    return true;
}

// A true "block" wins over any end. A choice with neither key moves the gauge, while a key that is
// present but false gives None unless the other one is true. With a true "end", 59.5 is a normal
// end and 60 a flaming one.
PickKind kindOf(const eng::Value& choice, float shownGauge) {
    const bool block = choice.has("block"), end = choice.has("end");
    if (block && choice["block"].asBool()) return PickKind::Block;
    if (!block && !end) return PickKind::Fire;
    if (!end || !choice["end"].asBool()) return PickKind::None;
    return shownGauge < kFlamingFrom ? PickKind::NormalEnd : PickKind::FlamingEnd;
}

void storeNormalEnd(eng::Store& store, const eng::Clock& clock, int f, const eng::Value& choice, PickOutcome& out) {
    set(store, keys::followerClear(f), true);
    set(store, keys::followerClearNow(f), true);
    // Follower 7 leaves with the scene alone: no special tmeets, dialog or header change are
    // reported.
    if (f == kTrueEndFollower) {
        out.scene = PickScene::TrueEnding;
        return;
    }
    postSpecialTmeets(store, clock, f, choice);
    out.headerChanged = out.endDialog = true;
    out.endDialogRetry = f != kMailFollower;
    // Only follower 6 goes on from here: it is stored as blocking the player, and its dialog
    // offers no retry but leads to the end roll.
    if (f != kMailFollower) return;
    set(store, keys::followerBlock(kMailFollower), true);
    out.endRoll = out.noMoreMail = true;
}

void storeFlamingEnd(eng::Store& store, const eng::Value& settings, const eng::Clock& clock, int f,
                     const eng::Value& choice, PickOutcome& out) {
    set(store, keys::followerFire(f), true);
    set(store, keys::followerFireNow(f), true);
    if (f == kTrueEndFollower) {  // follower 7 goes up in flames without the crowd and the flaming ending
        postSpecialTmeets(store, clock, f, choice);
        out.headerChanged = out.endDialog = out.endDialogRetry = true;
        return;
    }
    out.scene = PickScene::FireEnding;
    // The last of followers 1 to 5 to flame brings follower 6 (released by the timeline screen).
    if (!get(store, keys::followerRelease(kMailFollower)) && allFirstFiveFlamed(store)) {
        set(store, keys::followerMysteryNotice, true);
        set(store, keys::headerBackBadge, true);
    }
    // One post per entry of the end mob list, each coded with follower f's number and its index in
    // that list.
    size_t crowd = state::endMobTmeets(settings, f).size();
    for (size_t j = 0; j < crowd; ++j) postTimeLine(store, clock, f, state::kClassEndMob, 0, int(j));
    set(store, keys::timelineBadge, true);
    set(store, keys::headerBackBadge, true);
}

void storeOutcome(eng::Store& store, const eng::Value& settings, const eng::Clock& clock, int f,
                  const eng::Value& choice, PickOutcome& out) {
    switch (out.kind) {
    case PickKind::Fire: {
        out.fireFlag = choice["fire_flag"].asInt();
        GaugeMove move = moveFireGauge(store, f, out.fireFlag);
        out.gaugeTo = move.to;
        out.resend = ResendChance::AfterEffect;
        break;
    }
    case PickKind::Block:
        set(store, keys::followerBlock(f), true);
        out.block = true;
        out.resend = ResendChance::AfterBlock;
        break;
    case PickKind::NormalEnd: storeNormalEnd(store, clock, f, choice, out); break;
    case PickKind::FlamingEnd: storeFlamingEnd(store, settings, clock, f, choice, out); break;
    case PickKind::None: break;
    }
}

}  // namespace

PickOutcome resolvePick(eng::Store& store, const eng::Value& settings, const eng::Clock& clock, int f,
                        int branchId, int position, const eng::Value& choice, float shownGauge) {
    PickOutcome out;
    out.kind = kindOf(choice, shownGauge);
    // Both ends start at the stored gauge; only a Fire pick changes gaugeTo, so the other kinds
    // report no movement.
    out.gaugeFrom = out.gaugeTo = get(store, keys::followerFireGauge(f));
    // Branch and position must go into the code, as addAnswer reads them back to find this choice.
    out.line = state::newTmeetCode(clock, f, state::kClassReply, branchId, position);
    state::appendReplyLine(store, f, out.line);
    storeOutcome(store, settings, clock, f, choice, out);
    if (choice.has("span")) {
        set(store, keys::replyTime(f), kAnswerWait);
        out.waitSet = true;
    }
    // Goes by the branch the pick was made in, whatever its kind, so an end or a block can release
    // the next follower too.
    out.released = releaseChain(store, clock, f, branchId);
    store.flush();
    return out;
}

bool resendOfferComes(eng::Clock& clock, int configuredChance, bool afterBlock) {
    // A draw of 129 gives a roll of 30, which passes the default after a block (30) but not the
    // other one (10).
    int roll = int(clock.random() % 100) + 1;
    int chance = configuredChance != 0 ? configuredChance : afterBlock ? 30 : 10;
    return roll <= chance;
}

AnswerOutcome addAnswer(eng::Store& store, const eng::Value& settings, const eng::Clock& clock, int f) {
    AnswerOutcome out;
    std::string last = state::lastReplyLine(store, f);
    // Once the answer is appended the last line is no longer a reply, so a second call adds
    // nothing and returns owed false.
    if (state::getClassId(last) != state::kClassReply) return out;
    const eng::Value choice = state::choice(settings, f, state::getBranchId(last), state::getTmeetIndex(last));
    const int replyId = choice["reply_id"].asInt();
    const eng::Value& answer = state::threadPost(settings, f, replyId);
    out.owed = true;
    out.line = state::newTmeetCode(clock, f, state::kClassThread, 0, replyId);
    state::appendReplyLine(store, f, out.line);
    out.specials = postSpecialTmeets(store, clock, f, answer);
    out.block = choice.has("block") && choice["block"].asBool();
    out.nextBranch = state::nextBranchId(answer);
    store.flush();
    return out;
}

// Counts within the thread's current length, so replies taken back drop out although their lines
// are still stored. Opening line, reply, answer, reply gives 2.
int replyNumber(const eng::Store& store, int f) {
    int n = state::replyLineCount(store, f), replies = 0;
    for (int i = 0; i < n; ++i) replies += state::getClassId(get(store, keys::replyLine(f, i))) == state::kClassReply;
    return replies;
}

// The follower's posting group by the number of replies made (the story routes share the table).
int currentTmeetIndex(const eng::Store& store, int f) { return state::tmeetStageFor(f, replyNumber(store, f)); }

}  // namespace logic
