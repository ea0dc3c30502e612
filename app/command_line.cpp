/*
 * Turns the words of the command line into Options and, for a restart, back into words.
 * parseOptions reads them from left to right and stops at the first one it cannot take, while
 * toArguments writes the fields in a form parseOptions accepts again. An option that must survive
 * a restart therefore needs a branch in both, and a fault needs one in parseFault and
 * addFaultArguments. The functions at the end read the environment for the data folder and the
 * locale.
 */
#include "app/command_line.hpp"

#include <cerrno>
#include <cstdlib>

#include "script/route_script.hpp"

namespace app {

namespace {
// The whole word must be a decimal number within lo and hi: "12x" stops at the x and is refused.
// The range is checked before the cast, so T never receives a value cut short; `out` is untouched
// on failure.
template <class T>
bool parseInt(const std::string& s, T& out, long long lo, long long hi) {
    // strtoll reads an empty word as 0 with nothing left over, which would pass for a real 0.
    if (s.empty()) return false;
    // strtoll sets errno on overflow but never clears it, so an old error would refuse a good
    // number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno || *end != '\0' || v < lo || v > hi) return false;
    out = T(v);
    return true;
}
// --fault NAME=VALUE: a fault of the save a test wants to see it survive (eng::StoreFaults).
bool parseFault(const std::string& spec, eng::StoreFaults& f) {
    size_t eq = spec.find('=');
    if (eq == std::string::npos) return false;
    std::string name = spec.substr(0, eq), value = spec.substr(eq + 1);
    // The counts start at 1 because 0 in StoreFaults means the fault is not set.
    if (name == "flush-journal") f.journal = value;
    else if (name == "flush-stop-at") return parseInt(value, f.stopAt, 1, 1LL << 40);
    else if (name == "flush-fail") return parseInt(value, f.failFrom, 1, 1LL << 40);
    else return false;
    return !value.empty();
}

void addFaultArguments(const eng::StoreFaults& f, std::vector<std::string>& a) {
    if (!f.journal.empty()) a.insert(a.end(), {"--fault", "flush-journal=" + f.journal});
    if (f.stopAt) a.insert(a.end(), {"--fault", "flush-stop-at=" + std::to_string(f.stopAt)});
    if (f.failFrom) a.insert(a.end(), {"--fault", "flush-fail=" + std::to_string(f.failFrom)});
}

bool hasFaults(const eng::StoreFaults& f) { return !f.journal.empty() || f.stopAt || f.failFrom; }
}  // namespace

std::string usage() {
    return "usage: tmitter [--headless] [--data-dir DIR] [--clock EPOCH] [--seed N] [--story FILE] "
           "[--lang en|zh-Hant] [--watch] [--at BEAT] [--script FILE|-] [--verbose]\n"
           "BEAT: " + routeBeatNames() + "\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error) {
    Options o;
    auto fail = [&](const std::string& m) {
        if (error) *error = m;
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps i onto the value, so the loop does not read it as an option; null when the words
        // have run out.
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        if (a == "--headless") { o.headless = true; continue; }
        if (a == "--test-scene") { o.testScene = true; continue; }
        if (a == "--watch") { o.watch = true; continue; }
        if (a == "--verbose") { o.verbose = true; continue; }
        if (a == "--help" || a == "-h") { o.help = true; continue; }
        // Flags have continued by now, so whatever gets here takes the next word.
        const std::string* v = value();
        if (!v) return fail(a + " needs a value");
        if (a == "--data-dir") o.dataDir = *v;
        else if (a == "--story") o.story = *v;
        else if (a == "--script") o.script = *v;
        else if (a == "--lang") {
            o.lang = state::languageOfCode(*v);
            if (!o.lang) return fail("--lang needs en or zh-Hant");
        }
        else if (a == "--at") {
            RouteStop stop;
            // Only checks the name: the stop is dropped and the text kept, to be parsed again when
            // the route is written.
            if (!parseRouteBeat(*v, stop)) return fail("--at needs a beat of the route: " + routeBeatNames());
            o.at = *v;
        }
        else if (a == "--clock") {
            int64_t c;
            if (!parseInt(*v, c, 0, 253402300799LL)) return fail("--clock needs seconds since the epoch");
            o.clock = c;
        } else if (a == "--seed") {
            uint32_t s;
            if (!parseInt(*v, s, 0, 4294967295LL)) return fail("--seed needs a number from 0 to 4294967295");
            o.seed = s;
        } else if (a == "--fault") {
            if (!parseFault(*v, o.storeFaults)) return fail("unknown fault " + *v);
        } else {
            return fail("unknown option " + a);
        }
    }
    // Checked after the loop, so --fault may come before --headless.
    if (hasFaults(o.storeFaults) && !o.headless) return fail("--fault is for headless test runs only");
    return o;
}

std::vector<std::string> toArguments(const Options& o) {
    std::vector<std::string> a;
    if (o.headless) a.push_back("--headless");
    if (o.testScene) a.push_back("--test-scene");
    if (!o.dataDir.empty()) a.insert(a.end(), {"--data-dir", o.dataDir});
    // Tests whether a clock was given, not its value: a start at 0 is still passed on.
    if (o.clock) a.insert(a.end(), {"--clock", std::to_string(*o.clock)});
    if (o.seed) a.insert(a.end(), {"--seed", std::to_string(*o.seed)});
    if (!o.story.empty()) a.insert(a.end(), {"--story", o.story});
    if (o.watch) a.push_back("--watch");
    if (o.verbose) a.push_back("--verbose");
    if (!o.script.empty()) a.insert(a.end(), {"--script", o.script});
    addFaultArguments(o.storeFaults, a);
    return a;
}

std::string defaultDataDir() {
    // A variable set to nothing counts as unset; with neither, the folder is relative to the
    // working directory.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/tmitter";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/tmitter";
    return ".tmitter";
}

std::string desktopLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v) return v;
    return "";
}

}  // namespace app
