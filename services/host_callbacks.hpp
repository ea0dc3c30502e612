// The host's calls into the game: a share sheet or a video has closed. The host calls them on the
// main thread (a phone's bridge posts them there first); each reaches the screen showing then.
#pragma once

namespace host {
class Host;
}

class HostCallbacks {
public:
    static void connect(host::Host& host);  // sets every callback of the host

    static void shareClosed(const char* note);  // logs, the screen's postShareCallBack, the note shown
    static void videoClosed();                  // the screen's movieAdsCallBack: logs, posts "movie_show"
    static void rectangleClosed();              // posts "close_rectangle"
};
