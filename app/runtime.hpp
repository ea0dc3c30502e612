// The game's process-wide parts over the engine's (engine/runtime.hpp), in one order: the engine
// first, then where the player is (GameManager) and the screen factory the frame builds every
// screen with (app/scene_factory.hpp), the ad client and the video dispatch as a fresh
// process has them, the house video's sound, and last the platform handles once the app has made
// them. Its end puts them back in the reverse order. main() holds one for the whole run; every
// test world holds its own instead of resetting the globals by hand.
#pragma once
#include "engine/runtime.hpp"
#include "services/platform.hpp"

namespace app {

class GameRuntime {
public:
    GameRuntime();
    ~GameRuntime();

    // The store, the audio engine and the host the screens and services take from now on.
    void attach(const Platform& handles);

    GameRuntime(const GameRuntime&) = delete;
    GameRuntime& operator=(const GameRuntime&) = delete;

private:
    eng::EngineRuntime mEngine;
};

}  // namespace app
