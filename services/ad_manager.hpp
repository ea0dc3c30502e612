// Ads::AdManager: which network serves the rewarded video, whether a video is ready, and playing
// it. The network is the ad configuration's for ad type "5" (morvix.hpp): 0 none, 1 the
// rewarded-video kit (video_kit.hpp), anything else, also no configuration at all, the host's
// video. The player's setting "video_network" (services.conf, TMITTER_VIDEO_NETWORK) wins over
// the configuration when set: "0", "1" or "host". The kit's application id is the setting
// "video_app_id" (24 hexadecimal characters; the house kit's own id when unset).
//
// No banner, rectangle, interstitial or native ad is ever shown: hideBanner and hideRectangle
// only keep the banner network told. The host tells the game that its video has closed through
// its callbacks (services/host_callbacks.hpp). Main thread only.
#pragma once
#include <string>

class ServiceSettings;

namespace Ads {

class AdManager {
public:
    static constexpr int kNoVideo = 0;
    static constexpr int kVideoKit = 1;
    static constexpr int kHostVideo = 2;  // the network number that stands for "host" in the setting

    static bool canShowVideo();  // none: false; the kit: its readiness; else the host's "canShowVideo"
    static void showVideo();     // none: nothing; the kit: play; else the host's "showVideo"
    static void hideBanner();
    static void hideRectangle();

    static int videoNetwork();           // 0, 1, or any other number for the host's video
    static std::string applicationId();  // the kit's application id
    static void initVideoKit();          // once the ad configuration has arrived

    static void useSettings(const ServiceSettings& settings);  // instead of services.conf (tests)
    static void reset();  // forgets the settings read: the state of a fresh process (tests)
};

}  // namespace Ads
