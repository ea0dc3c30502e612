// The check of a story against everything the game reads from it, run once at start (and by the
// story tools). A story that passes can be played to every end without a lookup failing: every
// required key is there with its shape, every id one element gives into another array lands
// inside it, every id fits its width in a tmeet code, every array the game draws from at random
// is non-empty, every text it formats has exactly one "%s", every text is valid UTF-8, every
// number finite, and follower 6's mail offers no block (which would hold the player for good).
#pragma once
#include <string>
#include <vector>

#include "engine/value.hpp"

namespace state {

// Every problem, each as `file: path: what`, e.g. `settings.plist: "branch"[2][5][1]: no "tmeet"`
// (indexes count from 0). Empty when the story is sound.
std::vector<std::string> checkStory(const eng::Value& story, const std::string& file = "settings.plist");

}  // namespace state
