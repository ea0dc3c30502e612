// The rules of the rewarded video that takes a reply back, apart from its showing (the offer, the
// dialog and the wait under the video are the screen's, frame/rewarded_video.cpp). Which network
// serves and whether a video is ready is Ads::AdManager's (ad_manager.hpp).
#pragma once

namespace eng {
class Store;
}

namespace Ads {

// The analytics action of the resend offer: after a block or after an ordinary reply.
const char* offerAction(bool afterBlock);

// The watch step. With no video ready nothing changes; with one, the music playing is kept as
// "beforeBgmId" (flushed) before the screen stops it and the video plays.
struct WatchStart {
    bool playable = false;
    int savedBgm = 0;  // "playBgmId" when the video starts
};
WatchStart startWatch(eng::Store& store);

// The end of a video, which "movie_show" may tell more than once: only the first telling counts
// (the screen's music comes back), and it takes the reply back when the video was a resend's.
enum class VideoEnd { Again, Over, Rewarded };
VideoEnd endOfVideo(bool& handled, bool retryPending);

}  // namespace Ads
