// The pictures that carry a follower's name, laid out from the story when they are shown: the
// thread's title in the header (the follower's icon, the name, the orange bar under it) and the
// name plate of the profile dialog. The art holds no name, so a story's own cast shows its names.
#pragma once
#include "engine/node.hpp"
#include "engine/value.hpp"

namespace frame {

// The header's title of follower f's thread, its size that of the icon and the name together so
// that the header centres both; named "threadTitle".
eng::NodePtr threadTitle(const eng::Value& settings, int follower);
// The profile dialog's plate with the follower's name on it; named "namePlate".
eng::NodePtr namePlate(const eng::Value& settings, int follower);

}  // namespace frame
