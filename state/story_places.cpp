#include "state/story_places.hpp"

#include "state/story_data.hpp"

namespace state {

namespace {

// `"branch"[2][5]` → `"branch"[2]`; the root "" has nothing around it.
std::optional<std::string> enclosing(const std::string& path) {
    if (path.empty()) return std::nullopt;
    if (path.back() != ']') return std::string();
    // A key may hold brackets of its own: a quoted step is closed by `"]` and opened by `["`.
    size_t open = path.size() >= 2 && path[path.size() - 2] == '"' ? path.rfind("[\"") : path.rfind('[');
    if (open == std::string::npos) return std::string();
    return path.substr(0, open);
}

// A finding about one member of a map names it first (`"fire_flag" 7 is not 0, 1 or 2`): that
// member is the element it is about.
std::string memberPath(const StoryFinding& f) {
    if (f.what.size() < 2 || f.what[0] != '"') return f.path;
    size_t close = f.what.find('"', 1);
    if (close == std::string::npos) return f.path;
    std::string key = f.what.substr(0, close + 1);
    return f.path.empty() ? key : f.path + "[" + key + "]";
}

}  // namespace

std::vector<PlacedFinding> placeFindings(const std::vector<StoryFinding>& findings, const std::string& text) {
    std::vector<PlacedFinding> out;
    if (findings.empty()) return out;
    eng::PlistPlaces places = eng::plistPlaces(text);
    for (const StoryFinding& f : findings) {
        PlacedFinding placed{f, std::nullopt};
        for (std::optional<std::string> p = memberPath(f); p; p = enclosing(*p)) {
            auto it = places.find(*p);
            if (it == places.end()) continue;
            placed.place = eng::textPlaceAt(text, it->second);
            break;
        }
        out.push_back(std::move(placed));
    }
    return out;
}

PlacedFinding unreadableStory(const eng::PlistResult& parsed, const std::string& text) {
    PlacedFinding f{{code::kNotPlist, false, parsed.errorPath, parsed.error}, std::nullopt};
    if (parsed.errorOffset != std::string::npos) f.place = eng::textPlaceAt(text, parsed.errorOffset);
    return f;
}

PlacedFinding storyNotFound() { return {{code::kNotFound, false, "", "not found"}, std::nullopt}; }

std::optional<PlacedFinding> storyTooLarge(uintmax_t bytes) {
    // storySizeProblem names the file first; the finding is only what follows it.
    std::string why = storySizeProblem("", bytes);
    if (why.empty()) return std::nullopt;
    return PlacedFinding{{code::kTooLarge, false, "", why.substr(2)}, std::nullopt};
}

std::string placedMessage(const PlacedFinding& f, const std::string& file) {
    std::string where = file;
    if (f.place) where += ":" + std::to_string(f.place->line) + ":" + std::to_string(f.place->column);
    std::string what = f.finding.path.empty() ? f.finding.what : f.finding.path + ": " + f.finding.what;
    return where + ": " + (f.finding.warning ? "warning: " : "error: ") + what + " [" + f.finding.code + "]";
}

}  // namespace state
