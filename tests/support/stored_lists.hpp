// A follower's thread and the timeline as the save holds them, for tests that write a thread
// before they play and read the lists back afterwards.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/clock.hpp"
#include "engine/store.hpp"
#include "state/keys.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"

namespace tmtest {

// Follower f's thread: the opening line, then the lines given as (class, branch, index); flushed.
inline void writeThread(eng::Store& store, eng::Clock& clock, int f, const std::vector<std::array<int, 3>>& lines) {
    state::appendReplyLine(store, f, state::newTmeetCode(clock, f, state::kClassThread, 0, 0));
    for (auto& l : lines) state::appendReplyLine(store, f, state::newTmeetCode(clock, f, l[0], l[1], l[2]));
    store.flush();
}

// Every line of follower f's thread, as far as its stored count goes.
inline std::vector<std::string> threadLines(const eng::Store& store, int f) {
    std::vector<std::string> out;
    int n = state::get(store, state::keys::replyLineIndex(f));
    for (int i = 0; i < n; ++i) out.push_back(state::get(store, state::keys::replyLine(f, i)));
    return out;
}

// Every timeline entry, as far as its stored count goes.
inline std::vector<std::string> timelineLines(const eng::Store& store) {
    std::vector<std::string> out;
    int n = state::get(store, state::keys::timeLineIndex);
    for (int i = 0; i < n; ++i) out.push_back(state::get(store, state::keys::timeLine(i)));
    return out;
}

}  // namespace tmtest
