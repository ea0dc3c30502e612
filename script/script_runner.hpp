// Scripted play: each line of a script is turned into what a player or the platform would do.
// Touches go through the real touch dispatch, time passes only through `wait` in headless play.
// Game-level lines (tap-cell, choose, expect-screen…) are added by the game with addCommand.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/application.hpp"
#include "engine/node.hpp"
#include "engine/store.hpp"

namespace app {

// How a line ended: held, an expectation that did not hold (exit 1), or a script error (exit 2).
enum class LineResult { Ok, Failed, Error };

struct ScriptLine {
    int number = 0;
    std::string text;                 // the line as written
    std::string verb;                 // first word
    std::vector<std::string> words;   // the words after the verb
    std::string rest;                 // everything after the verb, as written (for texts with spaces)
};

class ScriptRunner {
public:
    using Command = std::function<LineResult(const ScriptLine&, std::string& message)>;

    struct Hooks {
        std::function<eng::Store*()> store;
        std::function<void()> background;
        std::function<void()> foreground;
        // Ends this run and starts the game again on the same store with the rest of the script.
        std::function<void(const std::vector<std::string>& remainingLines)> restart;
        // A key's value as text with the game's default applied (empty: the key is unknown and unset).
        std::function<std::optional<std::string>(const std::string& key)> keyValue;
    };

    ScriptRunner(eng::Application& app, Hooks hooks);
    ~ScriptRunner();

    // The longest stretch of time one line may let pass (wait, away, drag): 48 hours, the length
    // of the long soak, so that a slip of the finger cannot make a run that never ends.
    static constexpr double kLongestWait = 48 * 3600;
    // A number of seconds from 0 to kLongestWait.
    static bool parseSeconds(const std::string& word, double& out);
    // From now on SIGTERM and SIGINT stop a script at once, between frames of a wait too; the run
    // ends with 128 + the signal's number, as a shell reports a killed program, never with 0.
    static void stopOnSignals();

    // Opens the script (a file name, or "-" for standard input), which is then read line by line
    // as it runs, so that a program can drive the game through a pipe. False with a message on failure.
    bool load(const std::string& source, std::string* error);
    bool loadText(const std::string& text);
    // The lines of a script text without running anything: comments and blank lines left out.
    static std::vector<ScriptLine> parse(const std::string& text);
    void addCommand(const std::string& verb, Command c) { mCommands[verb] = std::move(c); }

    // Headless: runs every line now; returns the exit status (0, 1 or 2).
    int runAll();
    // Window: called once per frame; runs lines in real time. False when the script is over.
    bool tick(float dt);
    // Headless in a browser page: runs lines, and the frames of their waits, for about `budget`
    // seconds of real time, then returns so that the page keeps answering. False once the script
    // is over.
    bool runSlice(double budget);
    int status() const { return mStatus; }
    // Waits step game time at once, as in headless play, in a window too: the play to a beat
    // before the window shows anything (tmitter --at).
    void stepWaitsAtOnce() { mWaitsAtOnce = true; }
    bool finished() const { return (mNext >= mLines.size() && mSourceFd < 0) || mStatus != 0; }

    // ---- helpers for game-level commands
    // The node a path names on the running screen: names joined by '/', each found anywhere below
    // the previous one, "#N" for a tag; of several matches, the topmost visible one.
    eng::NodePtr findNode(const std::string& path, std::string* why) const;
    // A touch down and up at a design point through the real dispatch.
    void touchAt(eng::Vec2 p);
    // Taps the centre of a node: fails if it is hidden, disabled or covered by a swallowing node.
    LineResult tapNode(const eng::NodePtr& node, const std::string& what, std::string& message);
    void waitFrames(double seconds);
    static long framesIn(double seconds);  // headless frames of game time in that many seconds
    eng::Application& application() { return mApp; }

private:
    LineResult runLine(const ScriptLine& line, std::string& message);
    bool stopRequested();
    void registerBuiltins();
    void registerStoreCommands();
    std::vector<std::string> remainingLines();  // reads the script to its end
    // More lines from the script's source; `block`: waits for them. False when none came.
    bool readMore(bool block);
    void closeSource();
    static bool isDisabled(const eng::Node& n);
    void report(const ScriptLine& line, LineResult r, const std::string& message);

    eng::Application& mApp;
    Hooks mHooks;
    std::vector<ScriptLine> mLines;
    std::map<std::string, Command> mCommands;
    size_t mNext = 0;
    int mStatus = 0;
    double mWaitLeft = 0;  // window mode: time still to wait before the next line
    bool mSliced = false;  // runSlice: a wait's frames are stepped by the next slices
    long mFramesLeft = 0;  // runSlice: frames of the current wait still to step
    int mSourceFd = -1;    // the script still being read; -1 once it is all read
    std::string mUnread;   // read from it, not yet a whole line
    int mLinesRead = 0;
    bool mWaitsAtOnce = false;
};

}  // namespace app
