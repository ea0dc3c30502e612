// The lines every script understands: time, touches, the platform's events and the store.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "script/script_runner.hpp"
#include "engine/clock.hpp"
#include "engine/director.hpp"
#include "engine/label.hpp"
#include "engine/ui_button.hpp"
#include "engine/ui_text_field.hpp"
#include "engine/ui_widget.hpp"

namespace app {

namespace {

// True only if the whole word is a finite number: "3s" fails on the letter left over, "1e999"
// because it overflows to infinity. The value is written even on false, so callers must test the
// result first.
bool number(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0' && std::isfinite(out);
}

// Checks a minimum only: extra words pass, which verbs ending in free text rely on.
LineResult needWords(const ScriptLine& l, size_t n, const char* usage, std::string& m) {
    if (l.words.size() >= n) return LineResult::Ok;
    m = std::string("usage: ") + usage;
    return LineResult::Error;
}

// A line that is its verb alone: "restart now" is a slip, not a restart.
LineResult noWords(const ScriptLine& l, std::string& m) {
    if (l.words.empty()) return LineResult::Ok;
    m = "usage: " + l.verb + " (nothing after it)";
    return LineResult::Error;
}

// With the present limit of 48 hours, "wait" gives "usage: wait SECONDS (0 to 172800)".
std::string secondsUsage(const char* verb) {
    char text[96];
    std::snprintf(text, sizeof text, "usage: %s SECONDS (0 to %.0f)", verb, ScriptRunner::kLongestWait);
    return text;
}

// Everything after the first n words of a line, as written (a text may hold spaces).
std::string after(const ScriptLine& l, size_t n) {
    // Each turn skips one word and the blanks after it, so p always stands at the start of a word.
    // For "int key 5 6" and n = 2 it goes from 0 to 4 to 8 and returns "5 6". When nothing follows
    // the skipped words, the result is empty.
    size_t p = 0;
    const std::string& r = l.rest;
    for (size_t i = 0; i < n && p < r.size(); ++i) {
        p = r.find_first_of(" \t", p);
        if (p == std::string::npos) return "";
        p = r.find_first_not_of(" \t", p);
        if (p == std::string::npos) return "";
    }
    return r.substr(p);
}

// Whole numbers compare exactly; a fraction on either side allows for the float's rounding.
bool sameValue(const std::string& stored, const std::string& expected) {
    double a, b;
    // Unless both sides are numbers, they are compared as plain text. As numbers, "1.0" equals
    // "1".
    if (!number(stored, a) || !number(expected, b)) return stored == expected;
    if (a == std::floor(a) && b == std::floor(b)) return a == b;
    // The tolerance is 0.0001 up to a size of 1 and grows with the expected value beyond that:
    // 250.5 allows about 0.025.
    return std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(b));
}


// The words a node draws itself: a label's text, a button's title.
std::string wordsOf(const eng::Node& node) {
    if (auto label = dynamic_cast<const eng::Label*>(&node)) return label->getString();
    if (auto button = dynamic_cast<const eng::Button*>(&node)) return button->getTitleText();
    return "";
}

// Whether a label or button shown on the screen below node holds text, as the player reads it there.
bool showsText(const eng::Node* node, const std::string& text) {
    // A node that is not visible ends the search for its whole branch. One that is merely
    // transparent, or has other words, does not: its children are still looked at. An empty text
    // matches nothing.
    if (!node || !node->isVisible()) return false;
    if (!text.empty() && wordsOf(*node).find(text) != std::string::npos && node->isShownOnScreen() &&
        node->getDisplayedOpacity() > 0)
        return true;
    for (const auto& child : node->getChildren())
        if (showsText(child.get(), text)) return true;
    return false;
}
}  // namespace

// Both ends of the range are allowed, so a caller that needs time to pass, such as drag, must
// refuse 0 itself.
bool ScriptRunner::parseSeconds(const std::string& word, double& out) {
    return number(word, out) && out >= 0 && out <= kLongestWait;
}

// A widget that is switched off, or sits inside one, takes no touch.
bool ScriptRunner::isDisabled(const eng::Node& n) {
    for (const eng::Node* p = &n; p; p = p->getParent())
        if (auto w = dynamic_cast<const eng::Widget*>(p); w && !w->isEnabled()) return true;
    return false;
}

// Blocks until the source has no more to give, so with a pipe it returns only once the writer has
// closed its end. The lines are handed on as written, to be parsed again by whoever takes them.
std::vector<std::string> ScriptRunner::remainingLines() {
    while (readMore(true)) {
    }
    std::vector<std::string> out;
    for (size_t i = mNext; i < mLines.size(); ++i) out.push_back(mLines[i].text);
    return out;
}

// Handlers are kept by verb in one map, so adding a verb again later replaces the one set here.
void ScriptRunner::registerBuiltins() {
    addCommand("wait", [this](const ScriptLine& l, std::string& m) {
        double s;
        if (l.words.size() != 1 || !parseSeconds(l.words[0], s)) {
            m = secondsUsage("wait");
            return LineResult::Error;
        }
        // Headless seconds take no real time; the save, written behind the game, catches up first
        // as it would in the seconds of a real wait, so what a script sees never depends on the disk.
        if (eng::Store* store = mHooks.store ? mHooks.store() : nullptr) store->sync();
        // In a sliced run the line ends at once and only leaves its frames to be counted down, so
        // the page is not held up for the length of the wait.
        if (mSliced) mFramesLeft += framesIn(s);  // the next slices step them
        else waitFrames(s);
        return LineResult::Ok;
    });
    addCommand("tap", [this](const ScriptLine& l, std::string& m) {
        if (auto r = needWords(l, 1, "tap PATH", m); r != LineResult::Ok) return r;
        auto node = findNode(l.words[0], &m);
        if (!node) return LineResult::Error;
        return tapNode(node, "\"" + l.words[0] + "\"", m);
    });
    addCommand("touch", [this](const ScriptLine& l, std::string& m) {
        double x, y;
        if (l.words.size() != 2 || !number(l.words[0], x) || !number(l.words[1], y)) {
            m = "usage: touch X Y";
            return LineResult::Error;
        }
        // Unlike tap, this does not ask what lies at the point: the line holds even if nothing
        // takes the touch.
        touchAt({float(x), float(y)});
        return LineResult::Ok;
    });
    // The player's back: Escape on the desktop, the phone's back gesture in the browser.
    addCommand("back", [this](const ScriptLine& l, std::string& m) {
        if (auto r = noWords(l, m); r != LineResult::Ok) return r;
        application().back();
        return LineResult::Ok;
    });
    addCommand("type", [this](const ScriptLine& l, std::string& m) {
        if (auto r = needWords(l, 1, "type TAG TEXT", m); r != LineResult::Ok) return r;
        auto node = findNode("#" + l.words[0], &m);
        auto field = std::dynamic_pointer_cast<eng::TextField>(node);
        if (!field) {
            // Two failures meet here: a node of another kind gets its own message, while a missing
            // node keeps the reason findNode wrote.
            m = node ? "the node with tag " + l.words[0] + " is no text box" : m;
            return LineResult::Error;
        }
        if (!field->isShownOnScreen()) {
            m = "the text box with tag " + l.words[0] + " is hidden";
            return LineResult::Error;
        }
        field->attachWithIME();
        // The text keeps its inner spaces; with only a tag on the line, an empty text is entered.
        field->typeAndReturn(after(l, 1));
        return LineResult::Ok;
    });
    addCommand("background", [this](const ScriptLine& l, std::string& m) {
        if (auto r = noWords(l, m); r != LineResult::Ok) return r;
        // Without a hook the line does nothing and still holds; foreground does the same, while
        // restart answers Error.
        if (mHooks.background) mHooks.background();
        return LineResult::Ok;
    });
    addCommand("foreground", [this](const ScriptLine& l, std::string& m) {
        if (auto r = noWords(l, m); r != LineResult::Ok) return r;
        if (mHooks.foreground) mHooks.foreground();
        return LineResult::Ok;
    });
    addCommand("away", [](const ScriptLine& l, std::string& m) {
        double s;
        if (l.words.size() != 1 || !parseSeconds(l.words[0], s)) {
            m = secondsUsage("away");
            return LineResult::Error;
        }
        // Only the clock is told: no frame is stepped here and the store is not synced, unlike in
        // wait.
        eng::Clock::get().away(s);
        return LineResult::Ok;
    });
    addCommand("restart", [this](const ScriptLine& l, std::string& m) {
        if (auto r = noWords(l, m); r != LineResult::Ok) return r;
        if (!mHooks.restart) {
            m = "this game cannot restart";
            return LineResult::Error;
        }
        // The rest must be collected before mNext moves, since it is counted from there. Moving
        // mNext to the end then leaves this run no line to play, so the lines handed to the new
        // run are not played twice.
        auto rest = remainingLines();
        mNext = mLines.size();
        mHooks.restart(rest);
        return LineResult::Ok;
    });
    addCommand("shot", [this](const ScriptLine& l, std::string& m) {
        if (auto r = needWords(l, 1, "shot FILE", m); r != LineResult::Ok) return r;
        // The file name is the whole rest of the line, so it may hold spaces.
        if (mApp.screenshot(l.rest)) return LineResult::Ok;
        m = "could not save " + l.rest;
        return LineResult::Error;
    });
    for (bool visible : {true, false}) {
        addCommand(visible ? "expect-visible" : "expect-hidden", [this, visible](const ScriptLine& l, std::string& m) {
            if (auto r = needWords(l, 1, "expect-visible PATH", m); r != LineResult::Ok) return r;
            // No reason is asked for, because a missing node is a valid answer here: it counts as
            // not shown, so expect-hidden holds for it. A node faded to opacity 0 counts as hidden
            // too.
            auto node = findNode(l.words[0], nullptr);
            bool shown = node && node->isShownOnScreen() && node->getDisplayedOpacity() > 0;
            if (shown == visible) return LineResult::Ok;
            m = "\"" + l.words[0] + "\" is " + (node ? (shown ? "shown" : "hidden") : "missing");
            return LineResult::Failed;
        });
    }
    // What the player reads: a label or a button's title shown on the screen holds the words (none does).
    for (bool wanted : {true, false}) {
        addCommand(wanted ? "expect-words" : "expect-no-words", [wanted](const ScriptLine& l, std::string& m) {
            if (l.rest.empty()) {
                m = wanted ? "usage: expect-words TEXT" : "usage: expect-no-words TEXT";
                return LineResult::Error;
            }
            // With no running scene the search finds nothing, so expect-words fails and
            // expect-no-words holds.
            if (showsText(eng::Director::get().getRunningScene().get(), l.rest) == wanted) return LineResult::Ok;
            m = (wanted ? "no text on the screen holds \"" : "a text on the screen holds \"") + l.rest + "\"";
            return LineResult::Failed;
        });
    }
    registerStoreCommands();
}

// The store is asked for anew on every line and never kept between lines. Without one, set and
// dump answer Error, while expect can still be answered by the keyValue hook.
void ScriptRunner::registerStoreCommands() {
    addCommand("set", [this](const ScriptLine& l, std::string& m) {
        if (auto r = needWords(l, 3, "set bool|int|float|text KEY VALUE", m); r != LineResult::Ok) return r;
        eng::Store* store = mHooks.store ? mHooks.store() : nullptr;
        if (!store) {
            m = "no store is open";
            return LineResult::Error;
        }
        const std::string& type = l.words[0];
        const std::string& key = l.words[1];
        std::string value = after(l, 2);
        double n = 0;
        // Type and value are tested together, so a value that does not suit its type falls through
        // to the error: "yes" for a bool, or 2.5 for an int, as its floor is 2. Nothing is written
        // in that case.
        if (type == "bool" && (value == "true" || value == "false")) store->setBool(key, value == "true");
        else if (type == "int" && number(value, n) && n == std::floor(n)) store->setInt(key, int(n));
        else if (type == "float" && number(value, n)) store->setFloat(key, float(n));
        else if (type == "text") store->setString(key, value);
        else {
            m = "cannot set a " + type + " to \"" + value + "\"";
            return LineResult::Error;
        }
        // Each set line is flushed on its own; set-group is the verb for several writes in one
        // flush.
        store->flush();
        return LineResult::Ok;
    });
    addCommand("expect", [this](const ScriptLine& l, std::string& m) {
        if (auto r = needWords(l, 1, "expect KEY VALUE", m); r != LineResult::Ok) return r;
        const std::string& key = l.words[0];
        std::string expected = after(l, 1);
        std::optional<std::string> actual;
        // The hook goes first because it applies the game's defaults, so a key never written can
        // still have a value. The raw dump is searched only when the hook is absent or does not
        // know the key.
        if (mHooks.keyValue) actual = mHooks.keyValue(key);
        if (!actual && mHooks.store && mHooks.store()) {
            for (auto& [k, v] : mHooks.store()->dump())
                if (k == key) actual = v;
        }
        if (actual && sameValue(*actual, expected)) return LineResult::Ok;
        m = actual ? "\"" + key + "\" holds \"" + *actual + "\"" : "\"" + key + "\" is not stored";
        return LineResult::Failed;
    });
    addCommand("dump", [this](const ScriptLine& l, std::string& m) {
        if (auto r = noWords(l, m); r != LineResult::Ok) return r;
        eng::Store* store = mHooks.store ? mHooks.store() : nullptr;
        if (!store) {
            m = "no store is open";
            return LineResult::Error;
        }
        for (auto& [k, v] : store->dump()) std::printf("%s = %s\n", k.c_str(), v.c_str());
        // Output to a pipe is buffered in blocks, so without this a program driving the game might
        // wait for lines still held back.
        std::fflush(stdout);
        return LineResult::Ok;
    });
}

}  // namespace app
