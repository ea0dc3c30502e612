// The text rules of the story guide, as warnings: an account id without its "@", a mention or a
// hashtag that runs on into the words after it (they are drawn blue up to the next space), a
// misspelt placeholder ("[NMAE]"), a placeholder where the game shows it as written (follower
// 6's mail, profiles, dialogs), and a story without the true ending's pages.
#pragma once
#include <vector>

#include "engine/value.hpp"
#include "state/story_check.hpp"

namespace state {

// Run on a story whose shape is sound (findStoryProblems found nothing).
std::vector<StoryFinding> storyTextWarnings(const eng::Value& story);

}  // namespace state
