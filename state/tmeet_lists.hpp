// The stored lists of tmeet codes: the timeline ("time_line%d") and each follower's reply thread
// ("reply_line%d_%d"), each with its count. Entries are appended at the count; none of these
// flushes, so a caller writes its whole group of changes and then flushes once.
#pragma once
#include <string>

#include "engine/store.hpp"

namespace state {

// How many entries a list holds: its stored count, unless no entry stands where the last should.
// That count is damage (a save edited by hand, a bad disk): it is logged, once, and the list is
// taken to hold the entries stored one after another from position 0. Every walk over a list and
// every append goes by these, so a damaged count costs no more than the entries really there.
int timeLineCount(const eng::Store& store);
int replyLineCount(const eng::Store& store, int follower);

int appendTimeLine(eng::Store& store, const std::string& code);  // the position written
int appendReplyLine(eng::Store& store, int follower, const std::string& code);  // the position written

// The newest line of the follower's thread; empty when the thread is empty.
std::string lastReplyLine(const eng::Store& store, int follower);

// A follower's restart: lines 1 and up leave the store, line 0 (the opening post) stays, count 1.
void restartReplyList(eng::Store& store, int follower);

}  // namespace state
