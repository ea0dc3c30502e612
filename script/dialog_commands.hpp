// Script lines about the open dialogs: expect-dialog FILE and expect-no-dialog [FILE].
#pragma once

namespace app {
class ScriptRunner;
void addDialogCommands(ScriptRunner& runner);
}  // namespace app
