// What a story needs to be played through, beyond its shape: the whole-file check (checkStory),
// then, on a story that passes it, for every follower: every answer reached by an ordinary pick
// offers a choice set (no dead end), the normal end and the flaming end can both be reached under
// the gauge arithmetic, and the choice set that releases the next follower exists. Warnings name
// what no route reaches: choice sets, thread posts, the timeline stages of "tmeet", the release
// sets and follower 6's set 9 (the mail replies that fail to be delivered below 60), and the
// promotion links the game will not open.
// Every finding reads `file: path: what`, as checkStory's do.
#pragma once
#include <string>
#include <vector>

#include "engine/value.hpp"
#include "state/story_check.hpp"

namespace state {

struct StoryFindings {
    std::vector<std::string> errors;    // the story cannot be played as written
    std::vector<std::string> warnings;  // parts of the story nobody will see
};

// Every finding, errors first, each with its code and path (story_check.hpp).
std::vector<StoryFinding> analyseStoryFindings(const eng::Value& story);
StoryFindings analyseStory(const eng::Value& story, const std::string& file = "settings.plist");

}  // namespace state
