// Script lines about the posts of the main list: tap-cell and tap-icon touch them like a player,
// expect-cell checks what a position of the list shows.
#pragma once

namespace app {
class ScriptRunner;
void addCellCommands(ScriptRunner& runner);
}  // namespace app
