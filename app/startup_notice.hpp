// A message over whatever screen is showing, for news the player must not miss: a save that had
// to be put aside at start, a save that cannot be written. It stays about 8 seconds or until it is
// tapped, follows the screens as they are replaced, and several messages wait their turn. A held
// banner (a story that is refused) stays as long as what it says is true.
#pragma once
#include <string>

namespace app {

class StartupNotice {
public:
    static constexpr float kSeconds = 8;
    static constexpr const char* kNodeName = "startup_notice";

    // Shows the text now, or once the messages before it are gone; before the first screen runs
    // it waits for it.
    static void show(const std::string& text);
    static bool showing();
    static void dismiss();  // the one showing; the next takes its place

    // A banner that says what holds now, at the top of the screen and under the messages, for as
    // long as it holds: it stays until release() (or the next hold() replaces it) and keeps no
    // touch from the game below, which plays on under it.
    static constexpr const char* kBannerName = "story_banner";
    static void hold(const std::string& text);
    static void release();
    static bool holding();
    static void clearAll();  // every message and the banner, as when the game ends
};

}  // namespace app
