/*
 * Builds the names and defaults of the numbered save keys and reads keys from the store. The key's
 * type picks the get overload and so the store's reader, with the key's own default passed along.
 * The names are what the save is read by, so changing a base text would leave values saved under
 * the old name unread.
 */
#include "state/keys.hpp"

namespace state {

namespace keys {

namespace {
// The numbered keys carry their numbers in decimal without leading zeros.
std::string keyWithNumber(const char* base, int n) { return base + std::to_string(n); }
}  // namespace

// Numbers are not range-checked here. A new family must also be listed in families() in
// key_lookup.cpp to be found there with its type and default.
Key<std::string> timeLine(int position) { return {keyWithNumber("time_line", position), ""}; }
Key<int> replyLineIndex(int follower) { return {keyWithNumber("reply_line_index", follower), 0}; }
Key<std::string> replyLine(int follower, int position) {
    // The underscore keeps the two numbers apart: follower 1, position 12 gives "reply_line1_12"
    // and follower 11, position 2 gives "reply_line11_2"; without it both would be
    // "reply_line112".
    return {keyWithNumber("reply_line", follower) + "_" + std::to_string(position), ""};
}
Key<int> replyTime(int follower) { return {keyWithNumber("reply_time", follower), 0}; }

Key<bool> followerRelease(int follower) { return {keyWithNumber("follower_release", follower), false}; }
Key<bool> followerAddTalklist(int follower) { return {keyWithNumber("follower_add_talklist", follower), false}; }
Key<bool> followerBlock(int follower) { return {keyWithNumber("follower_block", follower), false}; }
Key<bool> followerClear(int follower) { return {keyWithNumber("follower_clear", follower), false}; }
Key<bool> followerClearNow(int follower) { return {keyWithNumber("follower_clear_now", follower), false}; }
Key<bool> followerFire(int follower) { return {keyWithNumber("follower_fire", follower), false}; }
Key<bool> followerFireNow(int follower) { return {keyWithNumber("follower_fire_now", follower), false}; }
Key<float> followerFireGauge(int follower) { return {keyWithNumber("follower_fire_gauge", follower), 0.0f}; }
Key<int> followerInitTime(int follower) { return {keyWithNumber("follower_init_time", follower), 0}; }
Key<bool> followerShowNews(int follower) { return {keyWithNumber("follower_show_news", follower), false}; }
Key<bool> followerProfileDialog(int follower) {
    return {keyWithNumber("follower_profile_dialog", follower), false};
}
Key<bool> followerFireDialog(int follower) { return {keyWithNumber("follower_fire_dialog", follower), false}; }
Key<bool> showNormalEndDialog(int follower) { return {keyWithNumber("show_normal_end_dialog", follower), false}; }
// The base differs from that of followerRelease, so number 11 gives "mob_follower_release11" here
// and "follower_release11" there, and the two do not share a value.
Key<bool> mobFollowerRelease(int mob) { return {keyWithNumber("mob_follower_release", mob), false}; }

}  // namespace keys

bool get(const eng::Store& store, const Key<bool>& key) { return store.getBool(key.name, key.def); }
int get(const eng::Store& store, const Key<int>& key) { return store.getInt(key.name, key.def); }
float get(const eng::Store& store, const Key<float>& key) { return store.getFloat(key.name, key.def); }
std::string get(const eng::Store& store, const Key<std::string>& key) {
    return store.getString(key.name, key.def);
}

}  // namespace state
