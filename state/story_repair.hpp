// A save played on a story that has just changed under it (a story taken again while the game
// runs): the lines of a thread, and the posts of the timeline, that name an entry the new story
// no longer has would show as blank posts and a thread that can go no further. Each thread is
// moved back to its last line that the story still holds, and the timeline loses such posts.
#pragma once
#include <vector>

#include "engine/store.hpp"
#include "engine/value.hpp"

namespace state {

struct MovedThread {
    int follower = 0;
    int keptLines = 0;     // the thread now ends after this many lines
    int droppedLines = 0;  // lines the new story has no entry for, and every line after one
};

// Writes the moved lists (without a flush: the caller flushes once) and returns each thread moved.
// A reply still waiting for its answer keeps its wait only when it is kept.
std::vector<MovedThread> keepPlaceInStory(eng::Store& store, const eng::Value& settings);
// How many timeline posts keepPlaceInStory took out, for the caller's message; 0 when none.
int droppedTimelinePosts(eng::Store& store, const eng::Value& settings);

}  // namespace state
