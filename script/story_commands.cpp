/*
 * Registers a script verb that reloads the story and checks the number of problems against the
 * outcome the script expects.
 */
#include "script/story_commands.hpp"

#include "script/script_runner.hpp"

namespace app {

void addStoryCommands(ScriptRunner& runner, std::function<size_t()> reload) {
    runner.addCommand("reload-story", [reload](const ScriptLine& l, std::string& m) {
        bool wordOk = l.words.empty() || (l.words.size() == 1 && (l.words[0] == "taken" || l.words[0] == "refused"));
        if (!wordOk) {
            m = "usage: reload-story [taken|refused]";
            return LineResult::Error;
        }
        size_t problems = reload();
        // Without a word either outcome passes. With "refused" and 2 problems both comparisons are
        // false, so they agree and the line passes.
        if (l.words.empty() || (l.words[0] == "taken") == (problems == 0)) return LineResult::Ok;
        m = problems ? "the story was refused (" + std::to_string(problems) + " problems)" : "the story was taken";
        return LineResult::Failed;
    });
}

}  // namespace app
