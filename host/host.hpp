// The platform around the game: everything the game asks of the device it runs on. One interface;
// the game never knows which host it has (the desktop window, the recording host of headless play
// and tests, a phone's activity). Every call comes from the main thread.
//
//   sharing, analytics      showShareDialog, trackEvent
//   notices                 showLocalNotification, cancelLocalNotification, offerNotices
//   leaving the game        showOpenUrl, showStorePage
//   device facts            getApiLevel, getUniqueId, getVersionNo
//   rewarded videos         canShowVideo, showVideo
//   calls back into the game  Callbacks (a share sheet or a video has closed)
#pragma once
#include <functional>
#include <string>

namespace host {

class Host {
public:
    // What the host tells the game; set by the game, called on the main thread.
    struct Callbacks {
        // The share sheet has closed; `note` is what the host did with the text, a key of the
        // game's texts for the game to tell the player ("share.copied"), empty when the host's
        // own sheet said it all.
        std::function<void(const std::string& note)> shareClosed;
        std::function<void()> videoClosed;      // a rewarded video has finished or closed
        std::function<void()> rectangleClosed;  // the rectangle ad has closed
        std::function<void(int id)> noticeOpened;  // the player clicked the notice `id` (a follower number)
    };

    virtual ~Host() = default;

    // Offers the text and picture to another app: "twitter.android", "facebook.katana", "line.android".
    virtual void showShareDialog(const std::string& text, const std::string& app, const std::string& image) = 0;
    virtual void trackEvent(const std::string& category, const std::string& action, const std::string& label) = 0;

    // Shows the message as a notice `seconds` from now under number `id`, unless it is cancelled.
    virtual void showLocalNotification(const std::string& message, int seconds, int id) = 0;
    virtual void cancelLocalNotification(int id) = 0;  // drops the pending or shown notice `id`
    // The player has just done what a notice will announce (a reply a follower is to answer), or
    // switched the notices on (`fromSwitch`): a host that must ask the device for leave to show
    // notices asks now, while the player's tap is fresh. Most hosts need no leave.
    virtual void offerNotices(bool fromSwitch) { (void)fromSwitch; }

    // Opens the address outside the game; a host may refuse some (the desktop opens http and https only).
    virtual void showOpenUrl(const std::string& url) = 0;
    virtual void showStorePage(const std::string& packageName) = 0;  // the game's page in the app store

    virtual int getApiLevel() = 0;            // the platform's API level; 0 when unknown
    virtual std::string getUniqueId() = 0;    // the device's id for the ad service; empty when unknown
    virtual std::string getVersionNo() = 0;   // the app's version text; empty when unknown

    virtual bool canShowVideo() = 0;  // a rewarded video is ready
    virtual void showVideo() = 0;     // plays it; Callbacks::videoClosed follows

    void setCallbacks(Callbacks c) { mCallbacks = std::move(c); }
    const Callbacks& callbacks() const { return mCallbacks; }

private:
    Callbacks mCallbacks;
};

}  // namespace host
