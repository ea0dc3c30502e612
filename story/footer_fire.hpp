// The fire along the foot of the screen that closes the opening and burns under the end roll.
#pragma once
#include "engine/node.hpp"

namespace story {

// Two emitters over everything else on the screen (z-order 999), each leaving once burnt out.
void addFooterFire(eng::Node& screen);

}  // namespace story
