// The rules of the followers' answer waits that need no screen: who is waiting, settling the waits
// for time spent away, and when a notice may announce an answer. Used by the screens' tick
// (frame/reply_timers.cpp) and by AppMain while the game leaves and comes back.
#pragma once
#include <cstdint>
#include <string>

#include "engine/store.hpp"
#include "engine/value.hpp"

namespace logic {

inline constexpr int kStoryFollowers = 7;

// Released, its story not at an end, and the thread's last line is the player's reply. A follower
// that has blocked the player still waits: its answer brings the game-over dialog.
bool isWaitReply(const eng::Store& store, int follower);

// Takes `elapsed` seconds off every waiting follower's wait; it may end at 0 or below, and the
// first tick afterwards delivers. No flush.
void settleReplyWaits(eng::Store& store, int elapsed);

// The hour of the day (0-23) at the moment `epochSeconds` in a zone `zoneSeconds` east of UTC.
int noticeHourAt(int64_t epochSeconds, int zoneSeconds);
// The zone of the notice hours at that moment: the story's pinned one, else the player's own.
int noticeZoneAt(const eng::Value& settings, int64_t epochSeconds);
bool isNoticeHour(int hour);  // notices announce answers due from 08:00 to 22:59 only

// The notice text for the follower: the story's "notice" with the follower's "id".
std::string noticeText(const eng::Value& settings, int follower);

}  // namespace logic
