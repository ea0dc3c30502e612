#include "state/story_keys.hpp"

#include <algorithm>
#include <map>

#include "engine/plist.hpp"
#include "state/story_check.hpp"

namespace state {

namespace {

using Keys = std::vector<std::string>;

const Keys kTopLevel = {"gauge", "name", "id", "name_mob", "id_mob", "notice", "profile", "home_profile",
                        "normal_end", "other_text", "dialog", "share", "app", "news", "hints", "first_tmeet",
                        "tmeet", "tmeet_mob", "end_tmeet", "end_tmeet_mob", "special_tmeet", "detail_tmeet",
                        "tmeet_ad", "branch_tmeet", "branch", "fire_end", "true_end", "news_body", "notice_zone"};
const Keys kTmeet = {"tmeet", "image", "rt", "fav", "rt_tmeet", "detail_id", "mob_id"};
const Keys kExtraAd = {"url"};
const Keys kExtraThread = {"branch_id", "special_id", "special_count"};
const Keys kChoice = {"choice", "tmeet", "reply_id", "fire_flag", "span", "block", "end", "special_id", "special_count"};
const Keys kDialog = {"not_movie", "officel_twitter", "end_roll_after", "game_over00", "game_over01",
                      "game_over02", "game_over03", "game_over04"};

Keys joined(const Keys& a, const Keys& b) {
    Keys out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// How many indexes follow the top-level key in a map's path: `"branch"[2][5][1]` holds 3.
size_t indexCount(const std::string& path) { return size_t(std::count(path.begin(), path.end(), '[')); }

// The keys a map at `path` may hold; null where the story has no maps (its shape check says so).
const Keys* knownKeys(const std::string& path) {
    static const Keys ad = joined(kTmeet, kExtraAd), thread = joined(kTmeet, kExtraThread);
    static const std::map<std::string, Keys> named = {
        {"\"other_text\"", {"block_home"}}, {"\"dialog\"", kDialog}, {"\"share\"", {"base"}},
        {"\"app\"", {"PACKAGE_NAME"}}};
    // Where a post map sits: the top-level key and the number of indexes down to it.
    static const std::map<std::string, size_t> posts = {
        {"first_tmeet", 1}, {"tmeet", 3}, {"tmeet_mob", 2}, {"end_tmeet", 2}, {"end_tmeet_mob", 2},
        {"special_tmeet", 3}, {"detail_tmeet", 3}, {"tmeet_ad", 1}, {"branch_tmeet", 2}, {"branch", 3}};
    if (path.empty()) return &kTopLevel;
    if (auto it = named.find(path); it != named.end()) return &it->second;
    if (path.size() < 2 || path[0] != '"') return nullptr;
    std::string top = path.substr(1, path.find('"', 1) - 1);
    auto it = posts.find(top);
    if (it == posts.end() || indexCount(path) != it->second || path.find("[\"") != std::string::npos) return nullptr;
    if (top == "branch") return &kChoice;
    if (top == "branch_tmeet") return &thread;
    if (top == "tmeet_ad") return &ad;
    return &kTmeet;
}

// Edits (insert, delete, change, swap of neighbours) from a to b.
size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

std::string nearestKey(const std::string& key, const std::vector<std::string>& known) {
    std::string best;
    size_t bestDistance = 0;
    // A slip is a letter or two: more than a third of the key changed is another word.
    size_t most = std::max<size_t>(1, std::min<size_t>(2, key.size() / 3));
    for (const std::string& k : known) {
        size_t d = editDistance(key, k);
        if (d <= most && (best.empty() || d < bestDistance)) best = k, bestDistance = d;
    }
    return best;
}

std::vector<PlacedFinding> storyKeyFindings(const std::string& text) {
    std::vector<PlacedFinding> out;
    std::map<std::pair<std::string, std::string>, size_t> first;  // (map, key) → where it was first written
    for (const eng::PlistKey& k : eng::plistKeys(text)) {
        // Places are counted only for what is reported: counting lines is a walk over the text.
        auto [it, fresh] = first.try_emplace({k.map, k.key}, k.offset);
        if (!fresh) {
            eng::TextPlace place = eng::textPlaceAt(text, k.offset);
            eng::TextPlace before = eng::textPlaceAt(text, it->second);
            out.push_back({{code::kKeyTwice, false, k.map,
                            quoted(k.key) + " is written twice, first on line " + std::to_string(before.line) +
                                "; the game would take only this one"},
                           place});
            continue;
        }
        const Keys* known = knownKeys(k.map);
        if (!known || std::find(known->begin(), known->end(), k.key) != known->end()) continue;
        std::string what = quoted(k.key) + " is not read by the game";
        if (std::string near = nearestKey(k.key, *known); !near.empty()) what += "; did you mean " + quoted(near) + "?";
        out.push_back({{code::kUnknownKey, true, k.map, what}, eng::textPlaceAt(text, k.offset)});
    }
    return out;
}

}  // namespace state
