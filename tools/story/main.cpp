// tmitter-story: the story author's tools.
//   check FILE [--strict] [--format text|json]
//                                  the game's check of a story file, and what playing it needs
//   graph FILE OUTDIR              one picture per follower of its choices (Graphviz)
//   route FILE [--out SCRIPT] [--until BEAT] [--res DIR]
//                                  a scripted play of the whole story to the true ending
//   new DIR                        a small, whole story to start from, in DIR/settings.plist
//   same-shape A B                 whether two editions of a story differ in more than their texts
// Exit status: 0 fine, 1 warnings only (check --strict), 2 errors.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "app/launcher.hpp"
#include "engine/file_utils.hpp"
#include "script/route_script.hpp"
#include "engine/plist.hpp"
#include "state/story_analysis.hpp"
#include "state/story_check.hpp"
#include "state/story_data.hpp"
#include "state/story_keys.hpp"
#include "state/story_places.hpp"
#include "tools/story/dot_render.hpp"
#include "tools/story/story_graph.hpp"
#include "tools/story/story_shape.hpp"
#include "tools/story/story_template.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kFine = 0, kWarnings = 1, kErrors = 2;
constexpr int kFollowers = 7;

int usage() {
    std::fprintf(stderr,
                 "usage: tmitter-story check FILE [--strict] [--format text|json]\n"
                 "       tmitter-story graph FILE OUTDIR\n"
                 "       tmitter-story route FILE [--out SCRIPT] [--until BEAT] [--res DIR]\n"
                 "       tmitter-story new DIR\n"
                 "       tmitter-story same-shape A B\n"
                 "BEAT: %s\n",
                 app::routeBeatNames().c_str());
    return kErrors;
}

bool readStory(const std::string& file, eng::Value& story) {
    std::error_code ec;
    uintmax_t bytes = fs::file_size(file, ec);  // a file that is not there is named by the read below
    if (std::string tooLarge = state::storySizeProblem(file, ec ? 0 : bytes); !tooLarge.empty()) {
        std::fprintf(stderr, "%s\n", tooLarge.c_str());
        return false;
    }
    eng::PlistResult r = eng::readPlistFile(file);
    if (!r.ok()) {
        bool named = r.error.rfind(file + ":", 0) == 0;
        std::fprintf(stderr, "%s%s\n", named ? "" : (file + ": ").c_str(), r.error.c_str());
        return false;
    }
    story = r.value;
    return true;
}

// The schema check's problems, for the commands that walk the story and need it sound.
bool schemaHolds(const eng::Value& story, const std::string& file) {
    auto problems = state::checkStory(story, file);
    for (auto& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
    if (!problems.empty()) std::fprintf(stderr, "%s: run \"tmitter-story check\" and mend these first\n", file.c_str());
    return problems.empty();
}

// Every finding of the check, each placed in the file; what keeps the file from being read too.
std::vector<state::PlacedFinding> checkFile(const std::string& file) {
    std::error_code ec;
    uintmax_t bytes = fs::file_size(file, ec);  // a file that is not there is named by the read below
    if (auto tooLarge = state::storyTooLarge(ec ? 0 : bytes)) return {*tooLarge};
    std::optional<std::string> text = eng::FileUtils::readFile(file);
    if (!text) return {state::storyNotFound()};
    eng::PlistResult parsed = eng::parsePlist(*text);
    if (!parsed.ok()) return {state::unreadableStory(parsed, *text)};
    std::vector<state::PlacedFinding> found = state::placeFindings(state::analyseStoryFindings(parsed.value), *text);
    for (state::PlacedFinding& f : state::storyKeyFindings(*text)) found.push_back(std::move(f));
    // Errors first, as the game lists them.
    std::stable_partition(found.begin(), found.end(), [](const state::PlacedFinding& f) { return !f.finding.warning; });
    return found;
}

void printJson(const std::string& file, const std::vector<state::PlacedFinding>& found, size_t errors) {
    nlohmann::json list = nlohmann::json::array();
    for (const state::PlacedFinding& f : found) {
        nlohmann::json j = {{"file", file},
                            {"severity", f.finding.warning ? "warning" : "error"},
                            {"code", f.finding.code},
                            {"path", f.finding.path},
                            {"message", f.finding.what}};
        // Always there, so that a tool can read them: null for a finding about the whole file.
        j["line"] = f.place ? nlohmann::json(f.place->line) : nlohmann::json(nullptr);
        j["column"] = f.place ? nlohmann::json(f.place->column) : nlohmann::json(nullptr);
        list.push_back(std::move(j));
    }
    nlohmann::json out = {{"file", file}, {"errors", errors}, {"warnings", found.size() - errors}, {"findings", list}};
    // Story texts are not all valid UTF-8 when the check is about just that: replace, never throw.
    std::printf("%s\n", out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

int check(const std::string& file, bool strict, bool json) {
    std::vector<state::PlacedFinding> found = checkFile(file);
    size_t errors = size_t(std::count_if(found.begin(), found.end(), [](auto& f) { return !f.finding.warning; }));
    if (json) {
        printJson(file, found, errors);
    } else {
        for (auto& f : found) std::printf("%s\n", state::placedMessage(f, file).c_str());
        std::printf("%s: %zu errors, %zu warnings\n", file.c_str(), errors, found.size() - errors);
    }
    if (errors > 0) return kErrors;
    return strict && !found.empty() ? kWarnings : kFine;
}

struct CheckArgs {
    bool strict = false;
    bool json = false;
};

bool checkArgs(const std::vector<std::string>& args, CheckArgs& c) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--strict") c.strict = true;
        else if (args[i] == "--format" && i + 1 < args.size() && (args[i + 1] == "json" || args[i + 1] == "text"))
            c.json = args[++i] == "json";
        else return false;
    }
    return true;
}

// The story, for the commands that walk it; false, with the errors of its file and its shape
// printed as check prints them (place and code), when it cannot be walked. A route's faults are
// what a graph is drawn to show, so they do not stop it.
bool walkableStory(const std::string& file, eng::Value& story) {
    bool sound = true;
    for (const state::PlacedFinding& f : checkFile(file)) {
        if (f.finding.warning || std::strncmp(f.finding.code, "TS00", 4) != 0) continue;
        std::fprintf(stderr, "%s\n", state::placedMessage(f, file).c_str());
        sound = false;
    }
    if (!sound) {
        std::fprintf(stderr, "%s: run \"tmitter-story check\" and mend these first\n", file.c_str());
        return false;
    }
    return readStory(file, story);
}

int graph(const std::string& file, const std::string& outDir) {
    eng::Value story;
    if (!walkableStory(file, story)) return kErrors;
    std::error_code ec;
    fs::create_directories(outDir, ec);
    for (int f = 1; f <= kFollowers; ++f) {
        std::string base = (fs::path(outDir) / ("follower" + std::to_string(f))).string();
        std::ofstream(base + ".dot") << story_tool::StoryGraph(story, f).dot();
        std::string why;
        if (!story_tool::renderPng(base + ".dot", base + ".png", why)) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return kErrors;
        }
        std::printf("%s.png\n", base.c_str());
    }
    return kFine;
}

struct RouteArgs {
    std::string out;
    app::RouteOptions options;
};

bool routeArgs(const std::vector<std::string>& args, RouteArgs& r) {
    r.options.resourceDir = app::resourceRoot() + "/res";  // the installed game's, or the build tree's
    for (size_t i = 0; i < args.size(); ++i) {
        bool hasValue = i + 1 < args.size();
        if (args[i] == "--out" && hasValue) r.out = args[++i];
        else if (args[i] == "--res" && hasValue) r.options.resourceDir = args[++i];
        else if (args[i] == "--until" && hasValue) {
            if (!app::parseRouteBeat(args[++i], r.options.until)) return false;
        } else return false;
    }
    return true;
}

int route(const std::string& file, const std::vector<std::string>& args) {
    RouteArgs r;
    if (!routeArgs(args, r)) return usage();
    eng::Value story;
    if (!readStory(file, story) || !schemaHolds(story, file)) return kErrors;
    // The script names the story as seen from where it is kept, as test scripts do.
    fs::path storyPath = fs::absolute(file);
    r.options.storyArg = r.out.empty() ? storyPath.string()
                                       : storyPath.lexically_relative(fs::absolute(r.out).parent_path()).string();
    app::RouteScript script(story, r.options);
    std::string text = script.write();
    for (auto& p : script.problems()) std::fprintf(stderr, "%s: %s\n", file.c_str(), p.c_str());
    if (text.empty()) return kErrors;
    if (r.out.empty()) {
        std::fputs(text.c_str(), stdout);
        return kFine;
    }
    std::ofstream(r.out) << text;
    return kFine;
}

// Writes the template into DIR/settings.plist, never over a story already there, and checks it
// as check --strict does, so that the author starts from a story the game plays.
int newStory(const std::string& dir) {
    fs::path file = fs::path(dir) / state::kStoryFile;
    std::error_code ec;
    if (fs::exists(file, ec)) {
        std::fprintf(stderr, "%s: a story is already there; tmitter-story new writes only a new one\n", file.c_str());
        return kErrors;
    }
    fs::create_directories(dir, ec);
    std::ofstream out(file);
    out << story_tool::kStoryTemplate;
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot be written\n", file.c_str());
        return kErrors;
    }
    int status = check(file.string(), true, false);
    std::printf("Next: play it as you write (a save shows the change at once), and start at any beat:\n"
                "  tmitter --story %s --data-dir \"$(mktemp -d)\" --watch\n"
                "  tmitter --story %s --data-dir \"$(mktemp -d)\" --at f3-set2 --watch\n"
                "  tmitter-story route %s --out route.tms\n",
                file.c_str(), file.c_str(), file.c_str());
    return status;
}

// The byte at which the element at path starts, or the nearest element around it when the file
// lacks it; none when not even the root is placed.
std::optional<size_t> startOf(const eng::PlistPlaces& places, std::string path) {
    for (;;) {
        if (auto it = places.find(path); it != places.end()) return it->second;
        if (path.empty()) return std::nullopt;
        size_t open = path.back() == ']' ? path.rfind('[') : 0;
        path.resize(open == std::string::npos ? 0 : open);
    }
}

// `file:line:col` as the check writes places, the file alone without one.
std::string placeName(const std::string& file, const std::string& text, std::optional<size_t> start) {
    if (!start) return file;
    eng::TextPlace at = eng::textPlaceAt(text, *start);
    return file + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

// Lists every difference in shape between two editions, in A's order, placed in both files.
int sameShape(const std::string& fileA, const std::string& fileB) {
    eng::Value a, b;
    if (!readStory(fileA, a) || !readStory(fileB, b)) return kErrors;
    std::string textA = eng::FileUtils::readFile(fileA).value_or(""), textB = eng::FileUtils::readFile(fileB).value_or("");
    eng::PlistPlaces placesA = eng::plistPlaces(textA), placesB = eng::plistPlaces(textB);
    std::vector<story_tool::ShapeDifference> found = story_tool::shapeDifferences(a, b);
    auto inA = [&](const story_tool::ShapeDifference& d) { return startOf(placesA, d.path).value_or(0); };
    std::stable_sort(found.begin(), found.end(), [&](auto& x, auto& y) { return inA(x) < inA(y); });
    for (const auto& d : found)
        std::printf("%s: error: %s: %s here, %s at %s\n", placeName(fileA, textA, startOf(placesA, d.path)).c_str(),
                    d.path.c_str(), d.a.c_str(), d.b.c_str(), placeName(fileB, textB, startOf(placesB, d.path)).c_str());
    std::printf("%s and %s: %zu %s in shape\n", fileA.c_str(), fileB.c_str(), found.size(),
                found.size() == 1 ? "difference" : "differences");
    return found.empty() ? kFine : kErrors;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "new") return newStory(args[1]);
    if (args.size() < 2) return usage();
    const std::string& command = args[0];
    const std::string& file = args[1];
    std::vector<std::string> rest(args.begin() + 2, args.end());
    if (CheckArgs c; command == "check" && checkArgs(rest, c)) return check(file, c.strict, c.json);
    if (command == "graph" && rest.size() == 1) return graph(file, rest[0]);
    if (command == "route") return route(file, rest);
    if (command == "same-shape" && rest.size() == 1) return sameShape(file, rest[0]);
    return usage();
}
