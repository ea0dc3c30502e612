/*
 * Plays a script by queuing its text as parsed lines, looking up each verb in a table of commands
 * and turning a bad result into an exit status. Three drivers, runAll, tick and runSlice, share
 * the queue position and the status, read more of the source only when the queue has run out, and
 * run no further line once the status is not zero. They differ in how time passes: stepped at
 * once, counted down per window frame, or stepped in slices. The node helpers find a node by path
 * and send touches through the director.
 */
#include "script/script_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/clock.hpp"
#include "engine/director.hpp"

namespace app {

namespace {

constexpr float kFrame = 1.f / 60.f;

// Words are split, and lines trimmed, at the same spaces, so the verb, the words and the rest
// of a line always agree.
constexpr const char* kSpaces = " \t\r\v\f";

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    for (size_t a = s.find_first_not_of(kSpaces); a != std::string::npos; a = s.find_first_not_of(kSpaces, a)) {
        size_t b = s.find_first_of(kSpaces, a);
        out.push_back(s.substr(a, b == std::string::npos ? std::string::npos : b - a));
        a = b;
    }
    return out;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(kSpaces);
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(kSpaces);
    return s.substr(a, b - a + 1);
}

// Draw order of every node of a tree, so "topmost" means what a finger reaches first.
void drawOrder(const eng::Node* n, std::unordered_map<const eng::Node*, int>& order, int& next) {
    // The split at zero counts on the children being sorted by z order. With children at z -1 and
    // 0, the first gets number 0, the parent 1 and the second 2.
    const auto& children = n->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) drawOrder(children[i].get(), order, next);
    order[n] = next++;
    for (; i < children.size(); ++i) drawOrder(children[i].get(), order, next);
}

bool matches(const eng::Node& n, const std::string& part) {
    // Tags are compared as decimal text, so "#7" matches tag 7 but "#07" does not; a lone "#" is
    // taken as a name.
    if (part.size() > 1 && part[0] == '#') return std::to_string(n.getTag()) == part.substr(1);
    return n.getName() == part;
}

// The start node itself is not tested, and the walk goes on below a match, so a node under two
// nested starts can be collected twice.
void collect(const eng::NodePtr& from, const std::string& part, std::vector<eng::NodePtr>& out) {
    for (auto& c : from->getChildren()) {
        if (matches(*c, part)) out.push_back(c);
        collect(c, part, out);
    }
}

// A signal handler may write this type, so the handler only stores the number and the message is
// left to stopRequested.
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void noteStopSignal(int signal) { gStopSignal = signal; }

// One line of a script, none for a blank line or a comment.
std::optional<ScriptLine> parseLine(const std::string& raw, int number) {
    std::string t = trim(raw);
    if (t.empty() || t[0] == '#') return std::nullopt;
    ScriptLine line;
    line.number = number;
    line.text = t;
    auto words = split(t);
    line.verb = words[0];
    line.words.assign(words.begin() + 1, words.end());
    // From "say a  b" the words are "a" and "b", while rest keeps both inner spaces.
    size_t sp = t.find_first_of(kSpaces);
    line.rest = sp == std::string::npos ? "" : trim(t.substr(sp));
    return line;
}

// True when the nodes are the same or one lies above the other, in either direction, so a label
// inside a button and the button around a label both count; siblings do not.
bool related(const eng::Node* a, const eng::Node* b) {
    for (const eng::Node* n = a; n; n = n->getParent())
        if (n == b) return true;
    for (const eng::Node* n = b; n; n = n->getParent())
        if (n == a) return true;
    return false;
}

}  // namespace

ScriptRunner::ScriptRunner(eng::Application& app, Hooks hooks) : mApp(app), mHooks(std::move(hooks)) {
    registerBuiltins();
}

void ScriptRunner::stopOnSignals() {
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a read of the script gives way to the signal
    for (int signal : {SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
}

// Once a stop signal has come, no line runs any more and the status says so.
bool ScriptRunner::stopRequested() {
    int signal = gStopSignal;
    if (signal == 0) return false;
    // A status set earlier by a failed line is kept. Otherwise SIGTERM, number 15, gives 143, and
    // the nonzero status keeps the message from being printed twice.
    if (mStatus == 0) {
        std::fprintf(stderr, "script stopped by %s at game clock %lld\n", signal == SIGINT ? "SIGINT" : "SIGTERM",
                     (long long)eng::Clock::get().now());
        mStatus = 128 + signal;
    }
    return true;
}

ScriptRunner::~ScriptRunner() { closeSource(); }

bool ScriptRunner::load(const std::string& source, std::string* error) {
    closeSource();
    int fd = source == "-" ? STDIN_FILENO : ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = "cannot read the script " + source;
        return false;
    }
    mSourceFd = fd;
    return true;
}

void ScriptRunner::closeSource() {
    // Standard input was not opened here and is left open; -1 is skipped too, so a second call
    // does nothing more.
    if (mSourceFd > STDIN_FILENO) ::close(mSourceFd);
    mSourceFd = -1;
    if (!mUnread.empty()) {
        // The last line of a script may lack its line break.
        if (auto line = parseLine(mUnread, ++mLinesRead)) mLines.push_back(std::move(*line));
        mUnread.clear();
    }
}

// Reads what the source holds (waiting for it when `block`) until a whole line has come, the
// source ends, or a stop signal comes: a script piped in slowly never holds a stopped run.
bool ScriptRunner::readMore(bool block) {
    size_t before = mLines.size();
    char buf[4096];
    // Blank lines and comments add nothing to the queue, so reading goes on past them. One read
    // may queue several lines, and a piece without its line break stays in mUnread until a later
    // read completes it.
    while (mSourceFd >= 0 && mLines.size() == before && !gStopSignal) {
        pollfd p{mSourceFd, POLLIN, 0};
        if (!block && ::poll(&p, 1, 0) <= 0) break;
        ssize_t n = ::read(mSourceFd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A read error counts as the end. closeSource can still queue a last line, which is
            // why the result compares queue sizes.
            closeSource();
            break;
        }
        mUnread.append(buf, size_t(n));
        for (size_t nl; (nl = mUnread.find('\n')) != std::string::npos; mUnread.erase(0, nl + 1))
            if (auto line = parseLine(mUnread.substr(0, nl), ++mLinesRead)) mLines.push_back(std::move(*line));
    }
    return mLines.size() > before;
}

bool ScriptRunner::loadText(const std::string& text) {
    auto lines = parse(text);
    mLines.insert(mLines.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    return true;
}

std::vector<ScriptLine> ScriptRunner::parse(const std::string& text) {
    std::vector<ScriptLine> lines;
    std::istringstream in(text);
    int number = 0;
    for (std::string raw; std::getline(in, raw);)
        if (auto line = parseLine(raw, ++number)) lines.push_back(std::move(*line));
    return lines;
}

void ScriptRunner::report(const ScriptLine& line, LineResult r, const std::string& message) {
    if (r == LineResult::Ok) return;
    std::fprintf(stderr, "script line %d: %s\n  %s: %s\n", line.number, line.text.c_str(),
                 r == LineResult::Failed ? "expectation failed" : "error", message.c_str());
    mStatus = r == LineResult::Failed ? 1 : 2;
}

LineResult ScriptRunner::runLine(const ScriptLine& line, std::string& message) {
    auto it = mCommands.find(line.verb);
    if (it == mCommands.end()) {
        message = "unknown line \"" + line.verb + "\"";
        return LineResult::Error;
    }
    return it->second(line, message);
}

int ScriptRunner::runAll() {
    while (mStatus == 0 && !stopRequested() && (mNext < mLines.size() || readMore(true))) {
        const ScriptLine& line = mLines[mNext++];
        std::string message;
        report(line, runLine(line, message), message);
    }
    stopRequested();  // a signal during the last line
    return mStatus;
}

bool ScriptRunner::tick(float dt) {
    if (stopRequested()) return false;
    if (mWaitLeft > 0) {
        // A frame that counts down runs no line. A wait of 0.05 at 0.02 per frame goes to 0.03,
        // 0.01 and -0.01, and the next line runs on the fourth frame.
        mWaitLeft -= dt;
        return true;
    }
    while (mStatus == 0 && mWaitLeft <= 0 && (mNext < mLines.size() || readMore(false))) {
        const ScriptLine& line = mLines[mNext++];
        std::string message;
        report(line, runLine(line, message), message);
    }
    // The last line may be a wait, which still has to pass although finished() is already true.
    return !finished() || mWaitLeft > 0;
}

bool ScriptRunner::runSlice(double budget) {
    mSliced = true;
    auto start = std::chrono::steady_clock::now();
    auto spent = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    constexpr long kBatch = 30;  // frames between two looks at the time
    // Time is checked only between lines and batches, so one long line can overrun the budget.
    // With 100 frames left, the batches are 30, 30, 30 and 10.
    while ((mFramesLeft > 0 || !finished()) && spent() < budget) {
        if (mFramesLeft > 0) {
            for (long i = 0; i < kBatch && mFramesLeft > 0; ++i, --mFramesLeft) mApp.step(kFrame);
            continue;
        }
        if (mNext >= mLines.size() && !readMore(true)) break;  // the script is read as it is played
        const ScriptLine& line = mLines[mNext++];
        std::string message;
        report(line, runLine(line, message), message);
    }
    return mFramesLeft > 0 || !finished();
}

// Rounded, because the float frame is slightly longer than 1/60: one second divides to about
// 59.999997 and would be cut to 59 frames instead of 60.
long ScriptRunner::framesIn(double seconds) { return std::lround(seconds / kFrame); }

void ScriptRunner::waitFrames(double seconds) {
    if (!mApp.headless() && !mWaitsAtOnce) {
        // Added rather than set, so the overshoot of the last wait is taken off this one: -0.01
        // left over makes 0.05 into 0.04.
        mWaitLeft += seconds;  // the window's own loop lets the time pass
        return;
    }
    long frames = framesIn(seconds);
    for (long i = 0; i < frames && !gStopSignal; ++i) mApp.step(kFrame);
}

eng::NodePtr ScriptRunner::findNode(const std::string& path, std::string* why) const {
    auto scene = eng::Director::get().getRunningScene();
    if (!scene) {
        if (why) *why = "no screen is running";
        return nullptr;
    }
    // Without this check an empty path or "/" would search for nothing and return the scene
    // itself.
    if (path.find_first_not_of('/') == std::string::npos) {
        if (why) *why = "\"" + path + "\" names no node";
        return nullptr;
    }
    std::vector<eng::NodePtr> current{scene};
    std::stringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');) {
        if (part.empty()) continue;
        std::vector<eng::NodePtr> next;
        for (auto& n : current) collect(n, part, next);
        if (next.empty()) {
            if (why) *why = "no node \"" + part + "\" in " + path;
            return nullptr;
        }
        current = std::move(next);
    }
    std::unordered_map<const eng::Node*, int> order;
    int count = 0;
    drawOrder(scene.get(), order, count);
    eng::NodePtr best;
    for (auto& n : current) {
        // A shown node beats a hidden one whatever the order; draw order decides between equals.
        // If all are hidden, one is still returned, so tapNode can say that it is hidden.
        bool better = !best || (n->isShownOnScreen() && !best->isShownOnScreen()) ||
                      (n->isShownOnScreen() == best->isShownOnScreen() && order[n.get()] > order[best.get()]);
        if (better) best = n;
    }
    return best;
}

void ScriptRunner::touchAt(eng::Vec2 p) {
    auto& t = eng::Director::get().touches();
    t.began(p);
    t.ended(p);
}

LineResult ScriptRunner::tapNode(const eng::NodePtr& node, const std::string& what, std::string& message) {
    if (!node->isShownOnScreen()) {
        message = what + " is hidden";
        return LineResult::Error;
    }
    if (isDisabled(*node)) {
        message = what + " is disabled";
        return LineResult::Error;
    }
    auto box = node->getWorldBoundingBox();
    eng::Vec2 centre{box.minX() + box.size.width / 2, box.minY() + box.size.height / 2};
    auto& touches = eng::Director::get().touches();
    // The claims of this touch are known only after it has begun, so cover is checked between
    // began and ended.
    touches.began(centre);
    // The touch must reach this node (or the button it is part of) unless nobody swallows it.
    bool reached = false;
    const eng::Node* blocker = nullptr;
    for (auto& c : touches.lastClaims()) {
        if (c.owner && related(c.owner, node.get())) reached = true;
        else if (c.swallows && !blocker) blocker = c.owner;
    }
    if (!reached && blocker) {
        touches.cancelled();
        message = what + " is covered by \"" + blocker->getName() + "\" (tag " + std::to_string(blocker->getTag()) + ")";
        return LineResult::Error;
    }
    touches.ended(centre);
    return LineResult::Ok;
}

}  // namespace app
