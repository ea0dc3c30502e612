// The one place that knows every screen class: the screen factory that the frame asks through
// Common::createScreenScene, installed by app::GameRuntime.
#pragma once
#include "engine/director.hpp"

namespace app {

// A new scene holding a new, set-up screen of the type; an unknown type is a plain frame.
eng::ScenePtr createScreenScene(int type);

}  // namespace app
