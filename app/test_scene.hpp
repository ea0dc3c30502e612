// A small scene that exercises the engine layer (touch, actions, steps, drawing) without the game.
#pragma once
#include "engine/director.hpp"

namespace app {
eng::ScenePtr makeTestScene();
}
