// The screen showing now, as the services see it: the few things they ask of it when the host or
// a video calls back. Every screen is one (frame/common.hpp); the services find it on the running
// scene and know nothing more of it. Main thread only.
#pragma once
#include <memory>
#include <string>

class ShownScreen {
public:
    virtual ~ShownScreen() = default;
    virtual void pauseForVideo() = 0;                     // a video has begun: the game stands still
    virtual void resumeAfterVideo() = 0;                  // the video is over: the game goes on
    virtual void movieAdsCallBack() = 0;                  // a network's video has closed
    virtual void postShareCallBack() = 0;                 // the share sheet has closed
    virtual void showToast(const std::string& text) = 0;  // a short note that goes by itself
    virtual void goBack() = 0;  // the player's back (Escape, a phone's back): the screen's own way back

    // The running scene's screen; null between scenes and when no director runs.
    static std::shared_ptr<ShownScreen> current();
};
