// Script lines for the screens' own gestures and what they ask of the device: drag (a finger
// moved across the window), wheel (mouse-wheel notches), expect-scale (a node's drawn size) and
// expect-host (a call the recording host was asked to make).
#pragma once

namespace app {
class ScriptRunner;
void addScreenCommands(ScriptRunner& runner);
}  // namespace app
