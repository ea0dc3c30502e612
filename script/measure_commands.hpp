// A script line that reports what the game costs so far, for long runs that compare their start
// with their end: measure LABEL [KEY...].
#pragma once

namespace app {
class ScriptRunner;
void addMeasureCommands(ScriptRunner& runner);
}  // namespace app
