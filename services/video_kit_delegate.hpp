// What the rewarded-video kit tells the game about its videos. Every screen is one (it registers
// itself with the kit when the kit is the configured network); each call names the application
// id the video was asked for. Called on the main thread.
#pragma once
#include <string>

namespace Ads {

class VideoKitDelegate {
public:
    virtual ~VideoKitDelegate() = default;
    virtual void prepareSuccess(const std::string& appId) = 0;  // a video is ready to play
    // A video has begun; `network` names the network that serves it.
    virtual void startPlaying(const std::string& appId, const std::string& network) = 0;
    virtual void finishedPlaying(const std::string& appId) = 0;  // watched to its end
    virtual void failedPlaying(const std::string& appId) = 0;    // it could not be played to its end
    virtual void adClose(const std::string& appId) = 0;          // the player has closed the video
};

}  // namespace Ads
