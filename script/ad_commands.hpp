// Script lines for the ad configuration and the rewarded video: ad-config, video-network,
// expect-video.
#pragma once

namespace app {
class ScriptRunner;
void addAdCommands(ScriptRunner& runner);
}  // namespace app
