// Script lines that report what the game costs: measure LABEL [KEY...] what it has cost so far, for
// long runs that compare their start with their end; time-ticks N the running screen's
// once-per-second tick, for the browser build's figure against the desktop's.
#pragma once

namespace app {
class ScriptRunner;
void addMeasureCommands(ScriptRunner& runner);
}  // namespace app
