#include "script/reply_commands.hpp"

#include <cstdio>
#include <string>

#include "script/script_runner.hpp"
#include "engine/director.hpp"

namespace app {

namespace {

constexpr double kPanelOpening = 0.3;  // the panel's "show" animation, with a frame to spare

bool choicePosition(const std::string& word, int& out) {
    if (word.size() != 1 || word[0] < '0' || word[0] > '2') return false;
    out = word[0] - '0';
    return true;
}

// choose I: opens the reply bar's panel when it is closed, then taps the choice at position I
// (0, 1 or 2, as the story lists them) through the real touch dispatch.
LineResult choose(ScriptRunner& runner, const ScriptLine& l, std::string& m) {
    int position = 0;
    if (l.words.size() != 1 || !choicePosition(l.words[0], position)) {
        m = "usage: choose I (the choice's position, 0 to 2)";
        return LineResult::Error;
    }
    auto panel = runner.findNode("#2003/spriteChoice", &m);
    if (!panel) return LineResult::Error;
    if (panel->getPositionY() <= 100) {
        auto open = runner.findNode("#2003/btnOpen", &m);
        if (!open) return LineResult::Error;
        if (auto r = runner.tapNode(open, "the reply bar's open button", m); r != LineResult::Ok) return r;
        runner.waitFrames(kPanelOpening);
    }
    char name[32];
    std::snprintf(name, sizeof name, "#2003/btnChoice%02d", position);
    auto button = runner.findNode(name, &m);
    if (!button) return LineResult::Error;
    return runner.tapNode(button, "choice " + l.words[0], m);
}

}  // namespace

void addReplyCommands(ScriptRunner& runner) {
    runner.addCommand("choose", [&runner](const ScriptLine& l, std::string& m) { return choose(runner, l, m); });
}

}  // namespace app
