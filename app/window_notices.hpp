// The game's notices in a desktop window: an answer that comes while the window is not in front
// is announced as it would be while the game is away, and clicking a notice brings the player to
// that follower's thread.
#pragma once
#include "host/desktop_notices.hpp"

namespace app {

// The window came in front (the notices go) or went behind another window (the notices of the
// waiting followers are set, as when the game leaves the screen); the game stays in the foreground.
void windowInFront(bool inFront);

// After a click on the notice of `follower`: that follower's thread (follower 6's mail) when the
// player is on an in-game screen and the follower is in the game; else the screen stays.
void openNoticeThread(int follower);

// The follower's name and picture, for the notice.
host::NoticeLook noticeLook(int follower);

}  // namespace app
