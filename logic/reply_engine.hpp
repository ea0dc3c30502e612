// The rules of a reply that need no screen: what a pick stores and leads to, what a follower's
// answer adds, and the reply counts. The screen's members (frame/reply_bar.cpp) show the outcomes.
#pragma once
#include <optional>
#include <string>

#include "engine/clock.hpp"
#include "engine/store.hpp"
#include "engine/value.hpp"

namespace logic {

inline constexpr int kAnswerWait = 3;      // seconds; a choice's "span" only says that an answer comes
inline constexpr float kFlamingFrom = 60;  // an end at this gauge or more goes up in flames

enum class PickKind { None, Fire, Block, NormalEnd, FlamingEnd };
enum class PickScene { None, TrueEnding, FireEnding };  // the ending scene a pick leads to
enum class ResendChance { None, AfterEffect, AfterBlock };  // when the resend offer may come

struct PickOutcome {
    PickKind kind = PickKind::None;
    std::string line;                  // the player's reply line, appended to the thread
    int fireFlag = -1;                 // the choice's "fire_flag" (Fire only)
    float gaugeFrom = 0, gaugeTo = 0;  // the stored gauge before and after the pick
    int released = 0;                  // the follower the chain releases; 0 nobody
    bool block = false;                // the follower blocks the player; its answer ends the game
    PickScene scene = PickScene::None;
    bool endDialog = false;            // the normal-end dialog comes (after the outcome's delay)
    bool endDialogRetry = false;       // ... and offers to start the story again
    bool endRoll = false;              // follower 6: the end dialog leads on to the end roll
    bool noMoreMail = false;           // follower 6: the grey line under the thread
    bool headerChanged = false;        // an end the header shows (the retry button)
    ResendChance resend = ResendChance::None;
    bool waitSet = false;              // the answer's wait has started
};

// The pick of `choice`, at `position` of `branchId` in follower f's story. `shownGauge` is the
// gauge as the player sees it, by which an end goes up in flames or not. The reply line, the
// gauge, the outcome's records, the wait and the chain release are flushed as one group.
PickOutcome resolvePick(eng::Store& store, const eng::Value& settings, const eng::Clock& clock, int follower,
                        int branchId, int position, const eng::Value& choice, float shownGauge);

// Whether the resend offer comes now: a roll of 1-100 against the chance in percent; a configured
// chance of 0 means the game's own default (10, or 30 after a block).
bool resendOfferComes(eng::Clock& clock, int configuredChance, bool afterBlock);

struct AnswerOutcome {
    bool owed = false;                 // the thread's last line was a reply; else nothing was added
    std::string line;                  // the follower's answer, appended to the thread
    bool block = false;                // the reply it answers made the follower block the player
    bool specials = false;             // special tmeets came with it onto the timeline
    std::optional<int> nextBranch;     // the choice set the answer offers; none: no choice is due
};

// The follower's answer to the thread's last reply, with its special tmeets; flushed.
AnswerOutcome addAnswer(eng::Store& store, const eng::Value& settings, const eng::Clock& clock, int follower);

int replyNumber(const eng::Store& store, int follower);        // the player's replies in the thread
int currentTmeetIndex(const eng::Store& store, int follower);  // the posting group by replies; -99 none

}  // namespace logic
