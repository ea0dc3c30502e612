// Script lines about the local notices the game has asked the host for.
#pragma once

namespace app {

class ScriptRunner;

// expect-notice ID SECONDS|none: notice ID is pending, due in SECONDS (or none is pending).
void addNoticeCommands(ScriptRunner& runner);

}  // namespace app
