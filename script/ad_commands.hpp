// Script lines for the ad configuration and the rewarded video: ad-config, video-network,
// expect-video.
#pragma once
#include <functional>

namespace app {
class ScriptRunner;
// configAnswered is what the game does with the service's answer (AppMain's own callback); the
// script sits below the app and is handed it.
void addAdCommands(ScriptRunner& runner, std::function<void(int status)> configAnswered);
}  // namespace app
