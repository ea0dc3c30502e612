// Script lines that answer a follower like a player: choose.
#pragma once

namespace app {
class ScriptRunner;
void addReplyCommands(ScriptRunner& runner);
}  // namespace app
