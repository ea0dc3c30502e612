// Script lines about saving.
#pragma once

namespace app {

class ScriptRunner;

// set-group KEY=TEXT...: writes every text and saves them with one flush, as the game saves a
// group of writes (a line may have as many as it likes).
void addSaveCommands(ScriptRunner& runner);

}  // namespace app
