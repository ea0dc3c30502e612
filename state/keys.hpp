// Every key of the save store in one place, each with its type and the value a never-written key
// reads as. All progress lives in these keys; nothing of the game's state outlives a screen.
//
//   Key<T>            a key's name, type and default
//   keys::...         the fixed keys, and functions building the numbered families
//   get / set / erase typed access, so a call site cannot mix up a key's type or default
#pragma once
#include <string>
#include <type_traits>

#include "engine/store.hpp"

namespace state {

template <class T>
struct Key {
    std::string name;
    T def;  // what the key reads as until it is written
};

namespace keys {

// ---- Start and run state
inline const Key<bool> tutorialEnd{"tutorial_end", false};
inline const Key<bool> showOpening{"show_opening", false};
inline const Key<int> backgroundTime{"background_time", 0};
inline const Key<bool> didEnterBackground{"did_enter_background", false};
inline const Key<bool> willEnterForeground{"will_enter_foreground", false};
inline const Key<bool> morvixLoaded{"morvix_loaded", false};
inline const Key<int> statusFlag{"status_flag", 0};

// ---- Timeline and reply lists (entries are tmeet codes)
inline const Key<int> timeLineIndex{"time_line_index", 0};
inline const Key<int> tlTmeetTime{"tl_tmeet_time", 30};  // the first post comes 30 s after the tutorial
Key<std::string> timeLine(int position);                  // "time_line%d"
Key<int> replyLineIndex(int follower);                    // "reply_line_index%d"
Key<std::string> replyLine(int follower, int position);   // "reply_line%d_%d"
Key<int> replyTime(int follower);                         // "reply_time%d"

// ---- Follower state (follower 1-7)
Key<bool> followerRelease(int follower);        // "follower_release%d"
Key<bool> followerAddTalklist(int follower);    // "follower_add_talklist%d"
Key<bool> followerBlock(int follower);          // "follower_block%d"
Key<bool> followerClear(int follower);          // "follower_clear%d"
Key<bool> followerClearNow(int follower);       // "follower_clear_now%d"
Key<bool> followerFire(int follower);           // "follower_fire%d"
Key<bool> followerFireNow(int follower);        // "follower_fire_now%d"
Key<float> followerFireGauge(int follower);     // "follower_fire_gauge%d"
Key<int> followerInitTime(int follower);        // "follower_init_time%d"; 0 = never restarted
Key<bool> followerShowNews(int follower);       // "follower_show_news%d"
Key<bool> followerProfileDialog(int follower);  // "follower_profile_dialog%d"
Key<bool> followerFireDialog(int follower);     // "follower_fire_dialog%d"
Key<bool> showNormalEndDialog(int follower);    // "show_normal_end_dialog%d"
Key<bool> mobFollowerRelease(int mob);          // "mob_follower_release%d", mob 11-19

// ---- Story-wide flags and badges
inline const Key<bool> followerMysteryNotice{"follower_mystery_notice", false};
inline const Key<bool> showTrueEnd{"show_true_end", false};
inline const Key<bool> showTrueEndDialog{"show_true_end_dialog", false};
inline const Key<bool> showEndRoll{"show_end_roll", false};
inline const Key<bool> timelineBadge{"timeline_badge", false};
inline const Key<bool> headerBackBadge{"header_back_badge", false};
inline const Key<bool> mailNoticeBadge{"mail_notice_badge", false};
inline const Key<bool> officialTwitter{"officel_twitter", false};
inline const Key<bool> reviewDialog{"review_dialog", false};

// ---- Player profile and settings
inline const Key<std::string> userName{"user_name", "炎"};
inline const Key<std::string> userId{"user_id", "homu_homu"};
inline const Key<int> userIcon{"user_icon", 1};
inline const Key<bool> bgmOn{"bgm_on", true};
inline const Key<bool> seOn{"se_on", true};
inline const Key<bool> noticeOn{"notice_on", true};
inline const Key<std::string> language{"language", ""};  // "en", "zh-Hant"; empty until the first start

// ---- Sound bookkeeping
inline const Key<int> playBgmId{"play_bgm_id", 0};  // 0 = no music playing
inline const Key<int> beforeBgmId{"before_bgm_id", 0};

}  // namespace keys

bool get(const eng::Store& store, const Key<bool>& key);
int get(const eng::Store& store, const Key<int>& key);
float get(const eng::Store& store, const Key<float>& key);
std::string get(const eng::Store& store, const Key<std::string>& key);

// The value's type follows the key's, so set(store, keys::userIcon, 2) writes an integer.
template <class T>
void set(eng::Store& store, const Key<T>& key, std::type_identity_t<T> value) {
    if constexpr (std::is_same_v<T, bool>) store.setBool(key.name, value);
    else if constexpr (std::is_same_v<T, int>) store.setInt(key.name, value);
    else if constexpr (std::is_same_v<T, float>) store.setFloat(key.name, value);
    else store.setString(key.name, value);
}

// Removes the key; it reads as its default again.
template <class T>
void erase(eng::Store& store, const Key<T>& key) {
    store.erase(key.name);
}

}  // namespace state
