// The stored lists of tmeet codes: the timeline ("time_line%d") and each follower's reply thread
// ("reply_line%d_%d"), each with its count. Entries are appended at the count; none of these
// flushes, so a caller writes its whole group of changes and then flushes once.
#pragma once
#include <string>

#include "engine/store.hpp"

namespace state {

int appendTimeLine(eng::Store& store, const std::string& code);  // the position written
int appendReplyLine(eng::Store& store, int follower, const std::string& code);  // the position written

// The newest line of the follower's thread; empty when the thread is empty.
std::string lastReplyLine(const eng::Store& store, int follower);

// A follower's restart: lines 1 and up leave the store, line 0 (the opening post) stays, count 1.
void restartReplyList(eng::Store& store, int follower);

}  // namespace state
