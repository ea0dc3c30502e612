/*
 * Adds a command that checks a whole line of KEY=TEXT words, then writes them all to the open
 * store and flushes once.
 */
#include "script/save_commands.hpp"

#include "script/script_runner.hpp"
#include "engine/store.hpp"
#include "services/platform.hpp"

namespace app {

void addSaveCommands(ScriptRunner& runner) {
    runner.addCommand("set-group", [](const ScriptLine& l, std::string& m) {
        eng::Store* store = Platform::get().store;
        if (l.words.empty() || !store) {
            m = store ? "usage: set-group KEY=TEXT..." : "no store is open";
            return LineResult::Error;
        }
        // Every word is checked before the first write, so a bad one leaves the store as it was.
        for (const auto& w : l.words) {
            size_t eq = w.find('=');
            if (eq == 0 || eq == std::string::npos) {
                m = "\"" + w + "\" is no KEY=TEXT";
                return LineResult::Error;
            }
        }
        for (const auto& w : l.words) {
            size_t eq = w.find('=');
            // The split is at the first equals sign: "a=b=c" stores "b=c" under "a", and "a="
            // stores an empty text.
            store->setString(w.substr(0, eq), w.substr(eq + 1));
        }
        store->flush();
        return LineResult::Ok;
    });
}

}  // namespace app
