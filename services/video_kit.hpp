// The rewarded-video kit: readiness test and play for an application id, and a delegate that
// hears how each video goes (video_kit_delegate.hpp). The kit is initialised once the ad
// configuration has arrived; until then nothing is ready. Its videos are the house video
// (house_video.hpp): one ready at a time, prepared again after each play. Main thread only.
#pragma once
#include <memory>
#include <string>

#include "services/video_kit_delegate.hpp"

namespace Ads {

class VideoKit {
public:
    static constexpr const char* kNetworkName = "house";

    // 24 hexadecimal characters, as the kit's application ids are.
    static bool isValidAppId(const std::string& appId);
    // Prepares a video for the id; the delegate hears prepareSuccess. An id of the wrong shape
    // leaves the kit uninitialised (logged).
    static void initialize(const std::string& appId);
    // The one delegate of the id; it is held weakly, so a screen that goes away is simply dropped.
    static void setDelegate(const std::string& appId, std::weak_ptr<VideoKitDelegate> delegate);
    static bool isPrepared(const std::string& appId);  // initialised for the id, a video ready
    // Plays the ready video: startPlaying, then finishedPlaying (or failedPlaying) and adClose once
    // the player closes it. Nothing ready: failedPlaying at once.
    static void play(const std::string& appId);
    static void reset();  // uninitialised, no delegate: the state of a fresh process (tests)
};

}  // namespace Ads
