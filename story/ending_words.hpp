// The words the ending layouts show that belong to the story: the flaming card's follower and
// post, the end roll's cast, the true ending's pages. The layouts carry none of them, so a story
// with followers of its own shows its own names everywhere.
#pragma once
#include "engine/node.hpp"
#include "engine/value.hpp"

namespace story {

void fillFireEndingCard(const eng::NodePtr& root, const eng::Value& settings, int follower);
void fillEndRollCast(const eng::NodePtr& root, const eng::Value& settings);
void fillTrueEndingPages(const eng::NodePtr& root, const eng::Value& settings);

}  // namespace story
