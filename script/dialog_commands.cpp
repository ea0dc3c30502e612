/*
 * Lets a script check by layout file which dialogs are on the screen. Each check walks the running
 * scene anew, collects the files of the dialogs shown and looks for the requested name in its full
 * form. When a check fails, the message lists what is open instead.
 */
#include "script/dialog_commands.hpp"

#include <functional>
#include <string>
#include <vector>

#include "script/script_runner.hpp"
#include "engine/director.hpp"
#include "frame/common.hpp"

namespace app {

namespace {

// The layout files of the dialogs on the running screen, bottom to top.
std::vector<std::string> openDialogs() {
    std::vector<std::string> files;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(const eng::Node&)> walk = [&](const eng::Node& n) {
        std::string file = Common::dialogFileOf(n);
        if (!file.empty() && n.isShownOnScreen()) files.push_back(file);
        // Children are visited even below a node that is no dialog or is hidden. Parents are added
        // before their children, which gives the order from bottom to top.
        for (auto& c : n.getChildren()) walk(*c);
    };
    // Without a running scene the list stays empty, so expect-no-dialog passes and expect-dialog
    // fails.
    if (auto scene = eng::Director::get().getRunningScene()) walk(*scene);
    return files;
}

// "DialogEnd", "DialogEnd.csb" and "res/DialogEnd.csb" all name the same file.
std::string asLayoutFile(std::string name) {
    if (name.rfind("res/", 0) != 0) name = "res/" + name;
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".csb") != 0) name += ".csb";
    return name;
}

std::string describe(const std::vector<std::string>& files) {
    if (files.empty()) return "no dialog is open";
    std::string text = "open: ";
    // The comma goes before every name but the first: two files read "open: a, b".
    for (size_t i = 0; i < files.size(); ++i) text += (i ? ", " : "") + files[i];
    return text;
}

bool contains(const std::vector<std::string>& files, const std::string& file) {
    for (auto& f : files)
        if (f == file) return true;
    return false;
}

}  // namespace

void addDialogCommands(ScriptRunner& runner) {
    runner.addCommand("expect-dialog", [](const ScriptLine& l, std::string& m) {
        if (l.words.size() != 1) {
            m = "usage: expect-dialog FILE";
            return LineResult::Error;
        }
        auto files = openDialogs();
        if (contains(files, asLayoutFile(l.words[0]))) return LineResult::Ok;
        m = describe(files);
        return LineResult::Failed;
    });
    runner.addCommand("expect-no-dialog", [](const ScriptLine& l, std::string& m) {
        if (l.words.size() > 1) {
            m = "usage: expect-no-dialog [FILE]";
            return LineResult::Error;
        }
        auto files = openDialogs();
        // Without a name, any open dialog fails the line. With one, other dialogs may stay open.
        bool open = l.words.empty() ? !files.empty() : contains(files, asLayoutFile(l.words[0]));
        if (!open) return LineResult::Ok;
        m = describe(files);
        return LineResult::Failed;
    });
}

}  // namespace app
