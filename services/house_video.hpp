// The house video: the game's own rewarded video, for a desktop that has no video network. A
// full-window player laid over the running scene (above everything, taking every touch) plays a
// 15-second clip of our own art, "res/HouseVideo.csb" and its animation "movie", with the seconds
// left in a corner; once the clip is over a close button appears. It runs on game time, so
// headless play sees it finish after its 15 seconds of game time like a player would.
//
// The player reports through its hooks: started when the clip begins, finished when it has been
// watched to the end, closed when the player then closes it, failed when it is taken off before
// its end (the scene it plays over has gone). Both video networks of the desktop answer with it:
// the rewarded-video kit (video_kit.hpp) and the host's video (hostSource()).
#pragma once
#include <functional>
#include <memory>

#include "engine/node.hpp"
#include "host/recording_host.hpp"

namespace eng {
class Label;
class Timeline;
}  // namespace eng

class HouseVideo : public eng::Node {
public:
    static constexpr const char* kFile = "res/HouseVideo.csb";
    static constexpr float kLength = 15.0f;  // seconds of the clip

    struct Hooks {
        std::function<void()> started, finished, closed, failed;
    };

    // The sound of a tap on the close button; the sounds are the screens' (sound/), set by them.
    static void setCloseSound(std::function<void()> sound);
    static bool isAvailable();  // the clip can be loaded
    static bool isPlaying();    // a player is on the running scene
    // Lays a player over the running scene and starts the clip. False, with nothing reported, when
    // no scene is running, the clip cannot be loaded or a player is already up.
    static bool play(Hooks hooks);
    // The house video as the host's video: ready whenever it could play; the screen under it stands
    // still from the start of the clip to its end, as under a phone's own video.
    static host::RecordingHost::VideoSource hostSource();

    float secondsLeft() const;  // of the clip; 0 once it is over
    void onExit() override;     // taken off before it was closed: the video failed

private:
    bool build();
    void step(float dt);
    void clipOver();
    void close();

    Hooks mHooks;
    std::shared_ptr<eng::Timeline> mTimeline;
    std::shared_ptr<eng::Label> mCount;
    eng::NodePtr mCountRing, mCloseButton, mReward;
    float mPlayed = 0;
    bool mOver = false, mDone = false;
};
