/*
 * Finds the typed key behind a plain name and gives its stored value or default as text. A name is
 * tried against the fixed keys first, then against the numbered families, whose builder functions
 * make the key from the digits in the name. The variant carries the key's type along, so
 * std::visit picks the matching get and text overloads.
 */
#include "state/key_lookup.hpp"

#include <cstdio>
#include <functional>
#include <regex>
#include <variant>
#include <vector>

#include "state/keys.hpp"

namespace state {

namespace {

using AnyKey = std::variant<Key<bool>, Key<int>, Key<float>, Key<std::string>>;

// A fixed key missing from this list would be found only once it is stored, and its default would
// not be reported.
const std::vector<AnyKey>& fixedKeys() {
    using namespace keys;
    static const std::vector<AnyKey> all = {
        tutorialEnd, showOpening, backgroundTime, didEnterBackground, willEnterForeground, morvixLoaded,
        statusFlag, timeLineIndex, tlTmeetTime, followerMysteryNotice, showTrueEnd, showTrueEndDialog,
        showEndRoll, timelineBadge, headerBackBadge, mailNoticeBadge, officialTwitter, reviewDialog, userName,
        userId, userIcon, bgmOn, seOn, noticeOn, language, playBgmId, beforeBgmId,
    };
    return all;
}

// The numbered families, by the name they start with.
const std::vector<std::pair<std::string, std::function<AnyKey(int)>>>& families() {
    using namespace keys;
    static const std::vector<std::pair<std::string, std::function<AnyKey(int)>>> all = {
        {"time_line", timeLine}, {"reply_line_index", replyLineIndex}, {"reply_time", replyTime},
        {"follower_release", followerRelease}, {"follower_add_talklist", followerAddTalklist},
        {"follower_block", followerBlock}, {"follower_clear", followerClear},
        {"follower_clear_now", followerClearNow}, {"follower_fire", followerFire},
        {"follower_fire_now", followerFireNow}, {"follower_fire_gauge", followerFireGauge},
        {"follower_init_time", followerInitTime}, {"follower_show_news", followerShowNews},
        {"follower_profile_dialog", followerProfileDialog}, {"follower_fire_dialog", followerFireDialog},
        {"show_normal_end_dialog", showNormalEndDialog}, {"mob_follower_release", mobFollowerRelease},
    };
    return all;
}

std::optional<AnyKey> findKey(const std::string& name) {
    for (const auto& k : fixedKeys())
        if (std::visit([&](const auto& key) { return key.name == name; }, k)) return k;
    // "reply_line3_12" gives follower 3, position 12; "follower_block3" splits into
    // "follower_block" and 3.
    static const std::regex pair("reply_line([0-9]+)_([0-9]+)"), single("([a-z_]+?)([0-9]+)");
    std::smatch m;
    if (std::regex_match(name, m, pair)) return keys::replyLine(std::stoi(m[1]), std::stoi(m[2]));
    // At most six digits pass, so the stoi below can't overflow.
    if (!std::regex_match(name, m, single) || m[2].length() > 6) return std::nullopt;
    for (const auto& [base, make] : families())
        if (base == m[1]) {
            AnyKey k = make(std::stoi(m[2]));
            // The built name must equal the one asked for: "follower_block03" builds
            // "follower_block3" and is not found.
            if (std::visit([&](const auto& key) { return key.name == name; }, k)) return k;
        }
    return std::nullopt;
}

std::string text(bool v) { return v ? "true" : "false"; }
std::string text(int v) { return std::to_string(v); }
std::string text(const std::string& v) { return v; }
std::string text(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

}  // namespace

std::optional<std::string> describeKey(const eng::Store& store, const std::string& name) {
    // Known keys go first because get supplies the default of one never written; other names count
    // only when stored, and are read as strings.
    if (auto key = findKey(name)) return std::visit([&](const auto& k) { return text(get(store, k)); }, *key);
    if (store.has(name)) return store.getString(name);
    return std::nullopt;
}

}  // namespace state
