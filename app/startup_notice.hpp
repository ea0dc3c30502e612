// A message over whatever screen is showing, for news the player must not miss: a save that had
// to be put aside at start, a save that cannot be written. It stays about 8 seconds or until it is
// tapped, follows the screens as they are replaced, and several messages wait their turn.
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
};

}  // namespace app
