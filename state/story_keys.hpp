// The keys of a story as written: a key written twice (the map keeps only the later one, so the
// first is silently lost) is an error at the second; a key the game does not read is a warning
// at its own place, with the known key nearest to it ("did you mean "span"?"). Both read the
// file's text, since a parsed map holds neither.
#pragma once
#include <string>
#include <vector>

#include "state/story_places.hpp"

namespace state {

std::vector<PlacedFinding> storyKeyFindings(const std::string& text);

// The known key nearest to `key` that a typing slip could have made of it; empty for none.
std::string nearestKey(const std::string& key, const std::vector<std::string>& known);

}  // namespace state
