// Script lines about the story file.
#pragma once
#include <cstddef>
#include <functional>

namespace app {

class ScriptRunner;

// reload-story [taken|refused]: takes the story file again, as a save in the editor does with
// --watch; with a word, expects the story to be taken or refused. `reload` is the app's own
// reload (it shows the problems over the screen), handed down to the script; it returns how many
// problems refused the story.
void addStoryCommands(ScriptRunner& runner, std::function<size_t()> reload);

}  // namespace app
