/*
 * Adds four verbs to a script runner: two that send input into the running game and two that check
 * its state. Each handler first checks its words and answers Error with a usage text when they do
 * not fit. A check that was understood but does not hold answers Failed instead, so the two end a
 * run with different exit codes. A drag lets game time pass through the runner between its moves;
 * the others act at once.
 */
#include "script/screen_commands.hpp"

#include <cmath>
#include <cstdlib>

#include "script/script_runner.hpp"
#include "engine/director.hpp"
#include "engine/label.hpp"
#include "engine/ui_scroll_view.hpp"
#include "host/recording_host.hpp"
#include "services/platform.hpp"

namespace app {

namespace {

// Each word must be a finite number to its last character, so "12px" and "inf" are refused. The
// empty test is needed because strtod stops at once on an empty word, which looks like a full
// read. On false, out may already hold the numbers before the bad one.
bool numbers(const std::vector<std::string>& words, size_t from, size_t count, std::vector<double>& out) {
    if (words.size() < from + count) return false;
    for (size_t i = from; i < from + count; ++i) {
        char* end = nullptr;
        double v = std::strtod(words[i].c_str(), &end);
        if (words[i].empty() || *end != '\0' || !std::isfinite(v)) return false;
        out.push_back(v);
    }
    return true;
}

// drag X1 Y1 X2 Y2 [SECONDS]: the finger goes down, moves in even steps one frame apart, and
// lifts where it ended (a quick flick carries the list on; a slow drag does not).
LineResult drag(ScriptRunner& runner, const ScriptLine& l, std::string& m) {
    std::vector<double> v;
    double seconds = 0.5;
    if ((l.words.size() != 4 && l.words.size() != 5) || !numbers(l.words, 0, 4, v) ||
        (l.words.size() == 5 && (!ScriptRunner::parseSeconds(l.words[4], seconds) || seconds <= 0))) {
        m = "usage: drag X1 Y1 X2 Y2 [SECONDS]";
        return LineResult::Error;
    }
    // 0.5 s gives 30 steps; 0.001 s rounds to 0 and is raised to 1, which also keeps the division
    // below from dividing by zero.
    int steps = std::max(1, int(std::lround(seconds * 60)));
    auto& touches = eng::Director::get().touches();
    eng::Vec2 from{float(v[0]), float(v[1])}, to{float(v[2]), float(v[3])};
    touches.began(from);
    for (int i = 1; i <= steps; ++i) {
        // The frame passes before the move, so the touch down and each new position are seen in
        // different frames.
        runner.waitFrames(1.0 / 60);
        touches.moved(from + (to - from) * (float(i) / float(steps)));
    }
    touches.ended(to);
    return LineResult::Ok;
}

// wheel X Y NOTCHES: positive notches show content further up, as SDL counts them.
LineResult wheel(const ScriptLine& l, std::string& m) {
    std::vector<double> v;
    if (l.words.size() != 3 || !numbers(l.words, 0, 3, v)) {
        m = "usage: wheel X Y NOTCHES";
        return LineResult::Error;
    }
    eng::ScrollView::wheelAt({float(v[0]), float(v[1])}, float(v[2]));
    return LineResult::Ok;
}

// Allows 0.001 either way: for 0.5, a scale of 0.5004 holds and 0.502 does not. A path that finds
// no node is an Error, not a Failed.
LineResult expectScale(ScriptRunner& runner, const ScriptLine& l, std::string& m) {
    std::vector<double> v;
    if (l.words.size() != 2 || !numbers(l.words, 1, 1, v)) {
        m = "usage: expect-scale PATH SCALE";
        return LineResult::Error;
    }
    auto node = runner.findNode(l.words[0], &m);
    if (!node) return LineResult::Error;
    if (std::fabs(node->getScale() - v[0]) <= 1e-3) return LineResult::Ok;
    m = "\"" + l.words[0] + "\" is drawn at " + std::to_string(node->getScale());
    return LineResult::Failed;
}

// expect-host CALL: the host was asked for exactly this call, as the recording host writes it:
// showOpenUrl("https://example.com").
LineResult expectHost(const ScriptLine& l, std::string& m) {
    if (l.rest.empty()) {
        m = "usage: expect-host CALL";
        return LineResult::Error;
    }
    // The cast gives null both for another kind of host and for no host at all.
    auto* host = dynamic_cast<host::RecordingHost*>(Platform::get().host);
    if (!host) {
        m = "this host keeps no record of its calls";
        return LineResult::Error;
    }
    auto calls = host->callTexts();
    // A match anywhere in the record counts, however old; only the message is limited to the last
    // call.
    for (auto& c : calls)
        if (c == l.rest) return LineResult::Ok;
    m = calls.empty() ? "the host was asked for nothing" : "the last call was " + calls.back();
    return LineResult::Failed;
}

}  // namespace

void addScreenCommands(ScriptRunner& runner) {
    ScriptRunner* r = &runner;
    runner.addCommand("drag", [r](const ScriptLine& l, std::string& m) { return drag(*r, l, m); });
    runner.addCommand("wheel", [](const ScriptLine& l, std::string& m) { return wheel(l, m); });
    runner.addCommand("expect-scale", [r](const ScriptLine& l, std::string& m) { return expectScale(*r, l, m); });
    runner.addCommand("expect-host", [](const ScriptLine& l, std::string& m) { return expectHost(l, m); });
}

}  // namespace app
